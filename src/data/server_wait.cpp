#include "data/server_wait.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

ServerWaitHandlers& current()
{
    static ServerWaitHandlers handlers{[](bool) {},
                                       [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); },
                                       [](const QString&, const QString&) { return false; }};
    return handlers;
}

std::mutex& timingLock()
{
    static std::mutex lock;
    return lock;
}

ReconnectTiming& timing()
{
    static ReconnectTiming t;
    return t;
}

} // namespace

ServerWaitHandlers setServerWaitHandlers(const ServerWaitHandlers& handlers)
{
    ServerWaitHandlers previous = current();
    if (handlers.show)
        current().show = handlers.show;
    if (handlers.pause)
        current().pause = handlers.pause;
    if (handlers.stillAway)
        current().stillAway = handlers.stillAway;
    return previous;
}

const ServerWaitHandlers& serverWaitHandlers()
{
    return current();
}

ReconnectTiming reconnectTiming()
{
    const std::lock_guard<std::mutex> lock(timingLock());
    return timing();
}

void setReconnectTiming(const ReconnectTiming& t)
{
    const std::lock_guard<std::mutex> lock(timingLock());
    timing() = t;
}

namespace {
std::atomic<int> reconnections{0};
}

int reconnectionCount()
{
    return reconnections.load();
}

void countReconnection()
{
    ++reconnections;
}
