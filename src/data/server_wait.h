#pragma once
// While a server is away (its machine died and the standby is taking over), the session tries to
// connect again through the location's hosts for up to a minute. What the program does meanwhile
// goes through one replaceable point: the program shows it in the status bar and keeps its
// windows painted; tools and threads of their own simply wait.
#include <QString>
#include <functional>

struct ServerWaitHandlers
{
    // true when the waiting begins, false when it ends (connected again or given up).
    std::function<void(bool waiting)> show;
    // Passes ms milliseconds. Called on the thread that waits; the program's handler keeps the
    // event loop turning there when that is the window's thread.
    std::function<void(int ms)> pause;
    // After a minute in vain: true to try another minute, false to fail the access. May end
    // the program. Given the location and libpq's last reason.
    std::function<bool(const QString& location, const QString& reason)> stillAway;
};

// Installs new handlers and returns the previous ones. An empty member keeps the current one.
ServerWaitHandlers setServerWaitHandlers(const ServerWaitHandlers& handlers);
const ServerWaitHandlers& serverWaitHandlers();

// What the status bar says while the session waits.
inline constexpr const char* kReconnectingNotice = "正在重新连接数据库…";

// How long one round of reconnecting lasts, and the pauses between its attempts (they double
// from the first to the last). A test may shorten the round.
struct ReconnectTiming
{
    int roundMs = 60000;
    int firstPauseMs = 100;
    int longestPauseMs = 1000;
};
ReconnectTiming reconnectTiming();
void setReconnectTiming(const ReconnectTiming& timing);

// How often a session has connected again after losing its server, in this run: what a window
// read before a change of this number may be out of date.
int reconnectionCount();
void countReconnection();
