// The engine's own failover time, to judge the drill's by: libpq alone, one insert every 100 ms,
// connecting again at once after every failure.
#include "drill.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <libpq-fe.h>
#include <thread>
#include <vector>

namespace {

PGconn* connectWriting(const QByteArray& location)
{
    const char* keys[] = {"target_session_attrs", "connect_timeout", "dbname", nullptr};
    const char* values[] = {"read-write", "2", location.constData(), nullptr};
    return PQconnectdbParams(keys, values, 1);
}

bool run(PGconn* conn, const char* sql)
{
    PGresult* r = PQexec(conn, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    return ok;
}

} // namespace

int runBareLoop(const QString& where, int seconds)
{
    const QByteArray location = where.toUtf8();
    PGconn* conn = connectWriting(location);
    if (PQstatus(conn) != CONNECTION_OK ||
        !run(conn, "create table if not exists bare_beats (n bigint primary key, at timestamptz default now())")) {
        std::fprintf(stderr, "bare loop: %s\n", PQerrorMessage(conn));
        PQfinish(conn);
        return 1;
    }
    std::vector<qint64> acknowledged;
    QElapsedTimer clock;
    clock.start();
    qint64 lastAck = 0;
    double longestGap = 0;
    qint64 n = QDateTime::currentMSecsSinceEpoch() * 1000;
    while (clock.elapsed() < seconds * 1000LL) {
        const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        if (PQstatus(conn) != CONNECTION_OK) {
            PQfinish(conn);
            conn = connectWriting(location);
        }
        if (PQstatus(conn) == CONNECTION_OK) {
            ++n;
            const QByteArray sql = "insert into bare_beats (n) values (" + QByteArray::number(n) + ")";
            if (run(conn, sql.constData())) {
                acknowledged.push_back(n);
                const qint64 now = clock.elapsed();
                longestGap = std::max(longestGap, (now - lastAck) / 1000.0);
                lastAck = now;
            } else if (PQstatus(conn) == CONNECTION_OK) {
                // A server gone read-only answers: connect to the one that writes now.
                PQfinish(conn);
                conn = connectWriting(location);
            }
        }
        std::this_thread::sleep_until(next);
    }
    // A server still away at the end counts up to the end.
    longestGap = std::max(longestGap, (clock.elapsed() - lastAck) / 1000.0);
    PQfinish(conn);
    conn = connectWriting(location);
    int found = 0;
    for (const qint64 beat : acknowledged) {
        const QByteArray sql = "select 1 from bare_beats where n=" + QByteArray::number(beat);
        PGresult* r = PQexec(conn, sql.constData());
        found += PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
        PQclear(r);
    }
    PQfinish(conn);
    const auto committed = static_cast<int>(acknowledged.size());
    std::printf("bare_committed\t%d\nbare_found\t%d\nbare_lost\t%d\nbare_longest_gap_s\t%.2f\n", committed, found,
                committed - found, longestGap);
    std::fflush(stdout);
    return committed == found ? 0 : 1;
}
