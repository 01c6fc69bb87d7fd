// carrental-report-bench: the owner's reports over a year of an office's ten years of contracts.
// Makes its database once (bench-data/reports-<N/1000>k.db, or an empty PostgreSQL database named
// by --location, filled with COPY), then times each report as the median of five runs beside its
// floor, the bare aggregate query through the engine's own API (SQLite's C API, libpq), and
// prints one tab-separated line per figure: name, value, unit, floor, ratio.
//
//   carrental-report-bench [--rows N] [--data DIR] [--location postgresql://server/db]
//
// The office: N contracts from 2017 to 2026, one vehicle for ten contracts (each vehicle's
// contracts one after the other, one vehicle in ten still out at the end), one customer for two,
// a rent-out and a settlement row in the action log for each contract.
#include "data/database_builder.h"
#include "data/db_error.h"
#include "data/schema_names.h"
#include "data/schema_version.h"
#include "data/session.h"
#include "floors.h"
#include "measure.h"
#include "rental/core/reports.h"
#include "row_sinks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <random>
#include <sqlite3.h>

namespace {

constexpr int kRuns = 5;
const QDate kFirstDay(2017, 1, 1);
constexpr int kDays = 3652; // to 2026-12-31
const QDateTime kNow(QDate(2026, 12, 31), QTime(23, 59, 59));

QString stamp(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

void fill(RowSink& sink, int contracts)
{
    std::mt19937 rng(20261224);
    const auto between = [&](int low, int high) { return low + static_cast<int>(rng() % (high - low + 1)); };
    const int vehicles = std::max(1, contracts / 10);
    const int customers = std::max(1, contracts / 2);
    const QStringList types{"轿车", "SUV", "MPV", "商务车", "跑车"};
    const QStringList names{"帕萨特", "途观", "奥德赛", "别克GL8", "卡罗拉", "汉兰达", "雅阁", "宝马5系"};
    const QStringList clerks{"小王", "小李", "小张"};

    sink.begin("会员类型信息", "会员类型名称,打折率");
    sink.row({QStringLiteral("普通会员"), 1.0});
    sink.end();
    QStringList plates;
    sink.begin("车辆信息", "车牌号码,车辆类型,车辆名称,汽车状态,押金,日租金");
    for (int v = 0; v < vehicles; ++v) {
        plates << QStringLiteral("京%1%2").arg(QChar(u'A' + v % 26)).arg(v, 6, 10, QLatin1Char('0'));
        sink.row({plates.last(), types[v % types.size()], names[v % names.size()], status::vehicleAvailable, 3000.0,
                  static_cast<double>(between(150, 600))});
    }
    sink.end();
    QStringList people;
    sink.begin("客户信息", "ID,客户名称,身份证号,会员类型");
    for (int c = 1; c <= customers; ++c) {
        const QString card = QStringLiteral("1101011990%1").arg(c, 8, 10, QLatin1Char('0'));
        const QString name = QStringLiteral("客户%1").arg(c);
        people << name + QLatin1Char(' ') + card + QStringLiteral(" #") + QString::number(c);
        sink.row({static_cast<qint64>(c), name, card, QStringLiteral("普通会员")});
    }
    sink.end();

    // Each vehicle's contracts in slots one after the other; the last of one vehicle in ten open.
    struct Log
    {
        qint64 id;
        QDateTime at;
        QString clerk, action;
    };
    std::vector<Log> logs;
    logs.reserve(static_cast<size_t>(contracts) * 2);
    sink.begin("汽车租赁信息", "ID,合同编号,车牌ID,客户ID,租赁模式,租车时间,还车时间,证件是否齐全,租车费用,"
                               "实收押金费用,合同状态,实际租车费用,归还日期");
    const int perVehicle = std::max(1, contracts / vehicles);
    const int slot = kDays / perVehicle;
    qint64 id = 0;
    for (int v = 0; v < vehicles && id < contracts; ++v) {
        for (int k = 0; k < perVehicle && id < contracts; ++k) {
            ++id;
            const QDateTime start(kFirstDay.addDays(k * slot + between(0, std::max(0, slot - 16))),
                                  QTime(between(7, 20), between(0, 59), between(0, 59)));
            const QDateTime planned = start.addDays(between(1, 14));
            const bool open = k == perVehicle - 1 && v % 10 == 0;
            const QDateTime back = planned.addSecs(between(-3, 5) * 3600);
            const double rent = between(200, 8000);
            const double received = rent + 3000;
            const double actual = between(15000, 900000) / 100.0;
            const QString number = start.toString(QStringLiteral("yyyyMMddhhmmss")) + QString::number(v);
            sink.row({id, number, plates[v], people[between(0, customers - 1)], modes::daily, stamp(start),
                      stamp(planned), status::papersComplete, rent, received,
                      open ? status::contractOpen : status::contractReturned, open ? QVariant() : QVariant(actual),
                      open ? QVariant() : QVariant(stamp(back))});
            logs.push_back({id, start, clerks[between(0, 2)], QStringLiteral("租车")});
            if (!open)
                logs.push_back({id, back, clerks[between(0, 2)], QStringLiteral("还车")});
        }
    }
    sink.end();
    sink.begin("操作日志", "时间,管理员,工作站,表名,记录ID,操作,修改内容");
    for (const Log& l : logs)
        sink.row(
            {stamp(l.at), l.clerk, QStringLiteral("bench"), QStringLiteral("汽车租赁信息"), l.id, l.action, QString()});
    sink.end();
}

int contractCount(clsCurrentDb& db)
{
    return static_cast<int>(db.OpenRecordset(QStringLiteral("select count(*) from \"汽车租赁信息\"")).number(0, 0));
}

void ensureFile(const QString& path, int contracts)
{
    if (QFile::exists(path)) {
        // Made by an older build: its rules are brought up to this one's (a new index, say).
        clsCurrentDb db(path, clsCurrentDb::SchemaCheck::TablesOnly);
        if (!db.isOpen())
            throw DbError(db.openError());
        upgradeSchema(db);
        return;
    }
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    std::fprintf(stderr, "bench: making %s (once)\n", qUtf8Printable(path));
    createDatabase(part, CreateOptions{});
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(part).constData(), &db) != SQLITE_OK)
        throw DbError(QStringLiteral("cannot open %1").arg(part));
    auto close = qScopeGuard([&] { sqlite3_close(db); });
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    InsertSink sink(db, false);
    fill(sink, contracts);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    close.dismiss();
    if (!QFile::rename(part, path))
        throw DbError(QStringLiteral("cannot rename %1 to %2").arg(part, path));
}

void ensureServer(const QString& location, int contracts)
{
    {
        clsCurrentDb db(location, clsCurrentDb::SchemaCheck::None);
        if (!db.isOpen())
            throw DbError(db.openError());
        if (serverHasTables(db)) {
            if (contractCount(db) == contracts)
                return;
            throw DbError(QStringLiteral("%1 holds other data; give an empty database").arg(location));
        }
    }
    std::fprintf(stderr, "bench: filling %s (once)\n", qUtf8Printable(location));
    createDatabase(location, CreateOptions{});
    PGconn* conn = connectToFill(location);
    const auto finish = qScopeGuard([&] { PQfinish(conn); });
    copyCommitted(conn, [&](RowSink& sink) { fill(sink, contracts); });
}

void line(const char* name, double value, double floor)
{
    std::printf("%s\t%.2f\tms\t%.2f\t%.2f\n", name, value, floor, floor > 0 ? value / floor : 0);
    std::fflush(stdout);
}

double medianOf(const std::function<void()>& work)
{
    work(); // the first run warms the cache
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i)
        runs.push_back(millisecondsOf(work));
    return median(runs);
}

// The bare aggregate each report stands on, per engine.
struct Floor
{
    QString sql;
    QVariantList params;
};

QString cents(bool sqlite, const char* column)
{
    return sqlite ? QStringLiteral("CAST(ROUND(COALESCE(\"%1\",0)*100) AS INTEGER)").arg(QString::fromUtf8(column))
                  : QStringLiteral("ROUND(CAST(COALESCE(\"%1\",0) AS NUMERIC)*100)").arg(QString::fromUtf8(column));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int rows = 100000;
    QString data = qEnvironmentVariable("BENCH_DATA", QStringLiteral(CARRENTAL_BENCH_DATA));
    QString location;
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--rows"))
            rows = std::max(10, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--data"))
            data = args[i + 1];
        else if (args[i] == QLatin1String("--location"))
            location = args[i + 1];
    }
    try {
        if (location.isEmpty()) {
            QDir().mkpath(data);
            location = QDir(data).filePath(
                QStringLiteral("reports-%1.db")
                    .arg(rows % 1000 == 0 ? QStringLiteral("%1k").arg(rows / 1000) : QString::number(rows)));
            ensureFile(location, rows);
        } else {
            ensureServer(location, rows);
        }
        clsCurrentDb db(location);
        if (!db.isOpen())
            throw DbError(db.openError());
        const bool sqlite = db.engine() == EngineKind::Sqlite;
        const QString t = sqlite ? QStringLiteral("?") : QStringLiteral("CAST(? AS TIMESTAMP)");

        sqlite3* raw = nullptr;
        PGconn* conn = nullptr;
        if (sqlite)
            sqlite3_open_v2(QFile::encodeName(location).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        else
            conn = PQconnectdb(location.toUtf8().constData());
        const auto closeRaw = qScopeGuard([&] {
            if (raw)
                sqlite3_close(raw);
            if (conn)
                PQfinish(conn);
        });
        const auto scan = [&](const Floor& f) {
            const int n = sqlite ? rawSqliteScan(raw, f.sql, f.params) : rawPostgresScan(conn, f.sql, f.params);
            if (n < 0)
                throw DbError(QStringLiteral("the floor query failed: ") + f.sql);
        };

        const QString yearStart = QStringLiteral("2026-01-01 00:00:00"),
                      yearEnd = QStringLiteral("2027-01-01 00:00:00");
        const QString returned = status::contractReturned;
        reports::ReportOptions year;
        year.from = QDate(2026, 1, 1);
        year.to = QDate(2026, 12, 31);
        year.now = kNow;

        struct Figure
        {
            const char* name;
            reports::ReportOptions options;
            std::vector<Floor> floors;
        };
        std::vector<Figure> figures;
        {
            reports::ReportOptions day = year;
            day.kind = reports::ReportKind::Daily;
            day.from = day.to = QDate(2026, 6, 15);
            // By clerk: the administrator of the contract's log row (the action's word is the
            // program's own).
            const QString clerk = QStringLiteral("(SELECT l.\"管理员\" FROM \"操作日志\" l WHERE l.\"记录ID\" = "
                                                 "r.\"ID\" AND l.\"操作\" = '%1' ORDER BY l.\"ID\" LIMIT 1)");
            figures.push_back(
                {"report_daily",
                 day,
                 {{QStringLiteral("SELECT %2, SUM(%1) FROM \"汽车租赁信息\" r WHERE r.\"合同编号\" >= ? AND "
                                  "r.\"合同编号\" < ? GROUP BY 1")
                       .arg(cents(sqlite, "实收押金费用"), clerk.arg(QStringLiteral("租车"))),
                   {QStringLiteral("20260615"), QStringLiteral("20260616")}},
                  {QStringLiteral("SELECT %4, SUM(%1 - %2) FROM \"汽车租赁信息\" r WHERE r.\"合同状态\" = ? AND "
                                  "r.\"归还日期\" >= %3 AND r.\"归还日期\" < %3 GROUP BY 1")
                       .arg(cents(sqlite, "实际租车费用"), cents(sqlite, "实收押金费用"), t,
                            clerk.arg(QStringLiteral("还车"))),
                   {returned, QStringLiteral("2026-06-15 00:00:00"), QStringLiteral("2026-06-16 00:00:00")}}}});
        }
        {
            reports::ReportOptions o = year;
            o.kind = reports::ReportKind::Revenue;
            o.by = reports::Bucket::Month;
            const QString bucket = sqlite ? QStringLiteral("substr(\"归还日期\", 1, 7)")
                                          : QStringLiteral("date_trunc('month', \"归还日期\")");
            figures.push_back(
                {"report_revenue",
                 o,
                 {{QStringLiteral("SELECT %1, COUNT(*), SUM(%2) FROM \"汽车租赁信息\" WHERE \"合同状态\" = "
                                  "? AND \"归还日期\" >= %3 AND \"归还日期\" < %3 GROUP BY %1")
                       .arg(bucket, cents(sqlite, "实际租车费用"), t),
                   {returned, yearStart, yearEnd}}}});
        }
        {
            reports::ReportOptions o = year;
            o.kind = reports::ReportKind::Utilisation;
            const QString seconds =
                sqlite ? QStringLiteral("MAX(0, CAST(strftime('%s', MIN(\"归还日期\", ?)) AS INTEGER) - "
                                        "CAST(strftime('%s', MAX(\"租车时间\", ?)) AS INTEGER))")
                       : QStringLiteral("GREATEST(0, CAST(EXTRACT(EPOCH FROM (LEAST(\"归还日期\", %1) - "
                                        "GREATEST(\"租车时间\", %1))) AS BIGINT))")
                             .arg(t);
            figures.push_back(
                {"report_utilisation",
                 o,
                 {{QStringLiteral("SELECT \"车牌ID\", SUM(%1) FROM \"汽车租赁信息\" WHERE \"合同状态\" = ? "
                                  "AND \"归还日期\" >= %2 AND \"租车时间\" < %2 GROUP BY \"车牌ID\"")
                       .arg(seconds, t),
                   {yearEnd, yearStart, returned, yearStart, yearEnd}}}});
        }
        {
            reports::ReportOptions o = year;
            o.kind = reports::ReportKind::Customers;
            figures.push_back(
                {"report_customers",
                 o,
                 {{QStringLiteral("SELECT \"客户ID\", COUNT(*), SUM(%1) FROM \"汽车租赁信息\" WHERE "
                                  "\"合同状态\" = ? AND \"归还日期\" >= %2 AND \"归还日期\" < %2 GROUP BY "
                                  "\"客户ID\"")
                       .arg(cents(sqlite, "实际租车费用"), t),
                   {returned, yearStart, yearEnd}}}});
        }

        for (const Figure& f : figures) {
            int tableRows = 0;
            const double ours = medianOf([&] {
                const auto tables = reports::computeReport(db, f.options);
                tableRows = tables.front().records.RecordCount();
            });
            const double floor = medianOf([&] {
                for (const Floor& q : f.floors)
                    scan(q);
            });
            std::fprintf(stderr, "bench: %s: %d rows in the main table\n", f.name, tableRows);
            line(f.name, ours, floor);
        }
        return 0;
    } catch (const DbError& e) {
        std::fprintf(stderr, "bench: %s\n", qUtf8Printable(e.message()));
        return 1;
    }
}
