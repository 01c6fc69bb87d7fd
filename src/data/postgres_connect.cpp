#include "data/postgres_connect.h"

#include "data/engine.h"
#include "data/location.h"
#include "data/server_wait.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <vector>

bool isServerLocation(const QString& location)
{
    const QString t = location.trimmed();
    if (t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
        t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive))
        return true;
    // libpq's other form, "host=server dbname=carrental": a word and "=" at the start. A file
    // name never starts so in practice, and taking such a text for a file would make a new
    // database named after a connection string.
    static const QRegularExpression keyValue(QStringLiteral("^[A-Za-z_]+\\s*="));
    return keyValue.match(t).hasMatch();
}

QString serverLocationProblem(const QString& location)
{
    const QByteArray uri = location.trimmed().toUtf8();
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.constData(), &error);
    if (!options) {
        const QString reason = error ? QString::fromUtf8(error).trimmed() : QString();
        PQfreemem(error);
        return QStringLiteral("数据库位置 %1 无效: %2").arg(locationForDisplay(location.trimmed()), reason);
    }
    PQconninfoFree(options);
    const bool password = locationHoldsSecret(location);
    if (password)
        return QStringLiteral("数据库位置里不能写密码 (它会被存进设置文件)。请只写服务器和数据库, "
                              "例如 postgresql://服务器/数据库, 把密码写进 ~/.pgpass。");
    return QString();
}

namespace pg {

bool namesSeveralHosts(const QByteArray& location)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(location.constData(), &error);
    PQfreemem(error);
    if (!options)
        return false;
    bool several = false;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        const QByteArray key(o->keyword);
        if ((key == "host" || key == "hostaddr") && o->val && std::strchr(o->val, ','))
            several = true;
    }
    PQconninfoFree(options);
    return several;
}

PGconn* connectOnce(const QByteArray& location, int timeoutSeconds)
{
    const QByteArray timeout = QByteArray::number(timeoutSeconds);
    std::vector<const char*> keys;
    std::vector<const char*> values;
    const auto add = [&](const char* key, const char* value) {
        keys.push_back(key);
        values.push_back(value);
    };
    // Entries before the location are defaults it may override; later ones always hold.
    add("connect_timeout", timeout.constData());
    add("fallback_application_name", "carrental");
    // A server whose machine stops answering (rather than refusing) is given up within seconds,
    // not after the network's own quarter of an hour.
    add("keepalives_idle", "5");
    add("keepalives_interval", "2");
    add("keepalives_count", "3");
    add("tcp_user_timeout", "10000");
    // With several hosts, the one that takes writes: after a failover the standby that became
    // the primary, never the old primary come back as a standby.
    if (namesSeveralHosts(location))
        add("target_session_attrs", "read-write");
    add("dbname", location.constData());
    add("client_encoding", "UTF8");
    keys.push_back(nullptr);
    values.push_back(nullptr);
    return PQconnectdbParams(keys.data(), values.data(), 1);
}

PGconn* reconnect(const QByteArray& location, const QString& shownLocation, QString* why)
{
    const ServerWaitHandlers& wait = serverWaitHandlers();
    wait.show(true);
    for (;;) {
        const ReconnectTiming timing = reconnectTiming();
        QElapsedTimer round;
        round.start();
        int pause = timing.firstPauseMs;
        for (;;) {
            // Made on a thread of its own, so that a host that does not answer keeps only that
            // thread waiting; the connection is then used on the session's thread alone.
            auto attempt = std::async(std::launch::async, [location] { return connectOnce(location, 2); });
            while (attempt.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
                wait.pause(20);
            PGconn* conn = attempt.get();
            if (PQstatus(conn) == CONNECTION_OK) {
                wait.show(false);
                countReconnection();
                return conn;
            }
            *why = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
            PQfinish(conn);
            if (round.elapsed() + pause > timing.roundMs)
                break;
            wait.pause(pause);
            pause = std::min(pause * 2, timing.longestPauseMs);
        }
        if (!wait.stillAway(shownLocation, *why))
            break;
    }
    wait.show(false);
    return nullptr;
}

} // namespace pg
