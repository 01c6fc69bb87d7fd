#include "bench_database.h"

#include "office_rows.h"
#include "row_sinks.h"

#include "common/utilities.h"
#include "data/action_log.h"
#include "data/database_builder.h"
#include "data/schema_names.h"
#include "data/session.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <random>
#include <set>
#include <sqlite3.h>

namespace {

int countRows(clsCurrentDb& db, const char* table)
{
    const RecordSet rs = db.OpenRecordset(QStringLiteral("select count(*) from \"%1\"").arg(QString::fromUtf8(table)));
    return static_cast<int>(rs.number(0, 0));
}

// The rent-outs and settlements that the benchmark stores add contracts; the office stays.
bool complete(clsCurrentDb& db, const BenchSize& size)
{
    return countRows(db, "车辆信息") == size.vehicles && countRows(db, "客户信息") == size.customers &&
           countRows(db, "汽车租赁信息") >= size.contracts;
}

bool empty(clsCurrentDb& db)
{
    return countRows(db, "车辆信息") == 0 && countRows(db, "客户信息") == 0 && countRows(db, "汽车租赁信息") == 0;
}

void writeFigures(const QString& file, const MakeFigures& f)
{
    QFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        QTextStream(&out) << f.seconds << ' ' << f.floorSeconds << '\n';
}

MakeFigures readFigures(const QString& file)
{
    MakeFigures f;
    QFile in(file);
    if (in.open(QIODevice::ReadOnly))
        QTextStream(&in) >> f.seconds >> f.floorSeconds;
    return f;
}

// The rows into a SQLite file on a connection of the C API's own, in one transaction, with the
// settings the program works with; then the planner's statistics (plain: none).
double fillSqliteFile(const QString& path, const BenchSize& size, bool plain)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw DbError(why);
    }
    const auto close = qScopeGuard([&] { sqlite3_close(db); });
    QElapsedTimer timer;
    timer.start();
    {
        InsertSink sink(db, plain);
        sink.exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; BEGIN");
        fillOffice(sink, size);
        sink.exec("COMMIT");
        if (!plain)
            sink.exec("ANALYZE");
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

MakeFigures ensureFileDatabase(const QString& path, const BenchSize& size)
{
    const QString figures = path + QStringLiteral(".make");
    if (QFile::exists(path)) {
        clsCurrentDb db(path);
        if (!db.isOpen())
            throw DbError(
                QStringLiteral("%1 does not open (%2); delete it to make a new one").arg(path, db.openError()));
        if (complete(db, size))
            return readFigures(figures);
        throw DbError(QStringLiteral("%1 is not a complete benchmark database; delete it to make a new one").arg(path));
    }
    // Made under another name and renamed when complete, so a broken run leaves nothing to reuse.
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    std::fprintf(stderr, "bench: making %s (once)\n", qUtf8Printable(path));
    createDatabase(part, CreateOptions{});
    MakeFigures made;
    made.seconds = fillSqliteFile(part, size, false);
    // The floor: the same rows the same way into bare tables of a file of their own.
    const QString bare = path + QStringLiteral(".floor");
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(bare + suffix);
    made.floorSeconds = fillSqliteFile(bare, size, true);
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(bare + suffix);
    std::fprintf(stderr, "bench: made in %.1f s, the bare inserts %.1f s\n", made.seconds, made.floorSeconds);
    // Closing the last connection folds the journal into the file; a left-over goes with it.
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFile::exists(part + suffix))
            QFile::rename(part + suffix, path + suffix);
    }
    if (!QFile::rename(part, path))
        throw DbError(QStringLiteral("cannot rename %1 to %2").arg(part, path));
    writeFigures(figures, made);
    return made;
}

// A server database is filled in one transaction, so a broken run leaves the tables empty and
// the next run fills them again.
MakeFigures ensureServerDatabase(const QString& location, const BenchSize& size, const QString& figures)
{
    bool haveTables = false;
    {
        clsCurrentDb db(location, clsCurrentDb::SchemaCheck::None);
        if (!db.isOpen())
            throw DbError(db.openError());
        haveTables = serverHasTables(db);
        if (haveTables) {
            if (complete(db, size))
                return readFigures(figures);
            if (!empty(db))
                throw DbError(
                    QStringLiteral("%1 holds other data than a benchmark of this size; give an empty database")
                        .arg(location));
        }
    }
    std::fprintf(stderr, "bench: filling %s (once)\n", qUtf8Printable(location));
    if (!haveTables)
        createDatabase(location, CreateOptions{});
    PGconn* conn = connectToFill(location);
    const auto finish = qScopeGuard([&] { PQfinish(conn); });
    MakeFigures made;
    QElapsedTimer timer;
    timer.start();
    copyCommitted(conn, [&](RowSink& sink) { fillOffice(sink, size); });
    made.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    // The floor: the same COPY into bare temporary tables of the same columns, then undone.
    timer.restart();
    PQclear(PQexec(conn, "BEGIN"));
    {
        CopySink sink(conn, true);
        fillOffice(sink, size);
    }
    PQclear(PQexec(conn, "ROLLBACK"));
    made.floorSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    std::fprintf(stderr, "bench: filled in %.1f s, the bare copy %.1f s\n", made.seconds, made.floorSeconds);
    // What the server's autovacuum does within a minute of a bulk load, untimed: the figures
    // that follow would otherwise pay for marking a million fresh rows visible.
    PQclear(PQexec(conn, "VACUUM"));
    writeFigures(figures, made);
    return made;
}

} // namespace

QDateTime benchNow()
{
    return QDateTime(QDate(2024, 12, 31), QTime(10, 0));
}

QString companyCustomerText()
{
    return QStringLiteral("北京华信科技有限公司 91110108MA01ABCD2X #1");
}

BenchSize BenchSize::forContracts(int contracts, OfficeShape shape, int branches)
{
    BenchSize s;
    s.shape = shape;
    s.branches = shape == OfficeShape::Real ? branches : 0;
    s.contracts = std::max(1, contracts);
    if (shape == OfficeShape::Stress) {
        s.vehicles = s.contracts + 10; // one car for each open contract, and a few free
        s.customers = std::max(1, s.contracts / 2);
        s.open = s.contracts;
        s.due = 0;
        return s;
    }
    s.vehicles = std::max(50, s.contracts / 300);
    s.customers = std::max(1, s.contracts / 5);
    s.open = std::min(s.contracts, static_cast<int>(std::lround(s.vehicles * 0.6)));
    s.due = std::min(36, s.open / 3);
    return s;
}

MakeFigures ensureBenchDatabase(const QString& location, const BenchSize& size, const QString& folder)
{
    if (isServerLocation(location)) {
        const QString name = location.section(QLatin1Char('/'), -1).section(QLatin1Char('?'), 0, 0);
        return ensureServerDatabase(location, size, QDir(folder).filePath(QStringLiteral("server-%1.make").arg(name)));
    }
    return ensureFileDatabase(location, size);
}
