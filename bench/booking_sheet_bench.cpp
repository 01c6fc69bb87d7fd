// carrental-bench-sheet: the booking sheet (车辆排期) on a fleet with ten years of contracts.
//
//   carrental-bench-sheet [--vehicles N] [--contracts N] [--data DIR] [--location postgresql://...] [--fresh]
//
// The first run of a size makes its database (kept in DIR, bench-data/ of the source tree by
// default, as sheet-<vehicles>v-<contracts>.db; or the empty server database named): N vehicles
// of five types, returned contracts back to back over ten years, a third of the cars out now
// (some late), bookings over the coming days and a few cars in repair. It prints, tab-separated,
// name, value, unit, floor and ratio, each the median of several runs:
//   booking_sheet_open         the window made, its rows read and its first frame painted;
//                              floor: the same queries read bare through the session
//   booking_sheet_scroll       one day scrolled across: the new period's bars read and the
//                              frame painted; floor: those queries bare
//   booking_sheet_scroll_year_ago  the same, a year back
//   booking_sheet_scroll_down  a page scrolled down: the frame painted (nothing is read)
#include "common/utilities.h"
#include "data/database_builder.h"
#include "data/engine.h"
#include "data/session.h"
#include "measure.h"
#include "rental/booking_sheet_view.h"
#include "rental/booking_sheet_window.h"
#include "rental/core/booking_sheet_data.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <cstdio>
#include <memory>

namespace {

constexpr int kRuns = 7;
constexpr int kFrames = 21;

void line(const char* name, double value, const char* unit, double floor = -1)
{
    if (floor > 0)
        std::printf("%s\t%.2f\t%s\t%.2f\t%.2f\n", name, value, unit, floor, value / floor);
    else
        std::printf("%s\t%.2f\t%s\t-\t-\n", name, value, unit);
    std::fflush(stdout);
}

QString argument(const QStringList& args, const char* name, const QString& otherwise = QString())
{
    const int at = args.indexOf(QString::fromLatin1(name));
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : otherwise;
}

// The fleet and its history, in one transaction. Every date is made by the database from the
// workstation's now, so the sheet opened today shows cars out, late and booked.
void fill(clsCurrentDb& db, int vehicles, int contracts)
{
    const bool sqlite = db.engine() == EngineKind::Sqlite;
    const QDateTime now = currentDateTime();
    const QDateTime base = now.addDays(-3641);
    const int perVehicle = std::max(1, contracts / vehicles);
    const double length = 3640.0 / perVehicle; // days per contract, back to back
    WriteTransaction tx(db);
    const QString series = sqlite ? QStringLiteral("(WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                                                   "WHERE i < ? - 1) SELECT i FROM n) s")
                                  : QStringLiteral("generate_series(0, ? - 1) AS s(i)");
    const QString plate =
        sqlite ? QStringLiteral("printf('京S%05d', %1)") : QStringLiteral("format('京S%s', lpad((%1)::text, 5, '0'))");
    // A date `days` (a SQL expression) after the given parameter.
    const auto dateAfter = [sqlite](const QString& days) {
        return sqlite
                   ? QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', julianday(?) + (%1))").arg(days)
                   : QStringLiteral("date_trunc('second', CAST(? AS timestamp) + (%1) * interval '1 day')").arg(days);
    };
    db.ExeSql(QStringLiteral("insert into \"车辆信息\" (\"车牌号码\",\"车辆名称\",\"车辆类型\",\"汽车状态\",\"押金\","
                             "\"日租金\",\"周末租金\",\"周租金\",\"月租金\",\"超时费用\") select %1, '车型' || "
                             "CAST(s.i %% 17 AS VARCHAR), CASE s.i %% 5 WHEN 0 THEN '轿车' WHEN 1 THEN 'SUV' WHEN 2 "
                             "THEN '商务车' WHEN 3 THEN '跑车' ELSE '面包车' END, '正常', 5000, 260, 320, 1500, "
                             "5200, 40 from %2")
                  .arg(plate.arg(QStringLiteral("s.i")), series)
                  .replace(QStringLiteral("%%"), QStringLiteral("%")),
              {vehicles});
    db.ExeSql(QStringLiteral("insert into \"客户信息\" (\"客户名称\",\"身份证号\",\"会员类型\") select '客户' || "
                             "CAST(s.i AS VARCHAR), '1101011990' || CAST(100000 + s.i AS VARCHAR), '' from %1")
                  .arg(series),
              {std::max(1, vehicles / 2)});
    // Returned contracts: vehicle i % vehicles, its (i / vehicles)-th, returned a little after
    // the planned return now and then.
    const QString v = QStringLiteral("(s.i %% %1)").arg(vehicles);
    const QString k = QStringLiteral("(s.i / %1)").arg(vehicles);
    const QString start = QStringLiteral("(%1 * %2 + (%3 %% 7) * 0.1)").arg(k).arg(length).arg(v);
    db.ExeSql(
        QStringLiteral("insert into \"汽车租赁信息\" (\"合同编号\",\"车牌ID\",\"客户ID\",\"租赁模式\",\"租车时间\","
                       "\"还车时间\",\"归还日期\",\"证件是否齐全\",\"租车费用\",\"实收押金费用\",\"合同状态\","
                       "\"实际租车费用\") select 'B' || CAST(s.i AS VARCHAR), %1, '客户' || CAST(s.i %% 500 AS "
                       "VARCHAR), '日租', %2, %3, %4, '是', 780, 5780, '归还', 780 from %5")
            .arg(plate.arg(v), dateAfter(start), dateAfter(start + QStringLiteral(" + %1").arg(length * 0.8)),
                 dateAfter(start + QStringLiteral(" + %1 + (s.i %% 3) * 0.05").arg(length * 0.8)), series)
            .replace(QStringLiteral("%%"), QStringLiteral("%")),
        {base, base, base, perVehicle * vehicles});
    // A third of the cars out since the last days, every ninth of those late.
    db.ExeSql(QStringLiteral(
                  "insert into \"汽车租赁信息\" (\"合同编号\",\"车牌ID\",\"客户ID\",\"租赁模式\",\"租车时间\","
                  "\"还车时间\",\"证件是否齐全\",\"租车费用\",\"实收押金费用\",\"合同状态\") select 'O' || "
                  "CAST(s.i AS VARCHAR), %1, (select \"客户信息\" from \"viw客户信息\" limit 1), '日租', %2, %3, '是', "
                  "780, 5780, '出租' from %4 where s.i %% 3 = 0")
                  .arg(plate.arg(QStringLiteral("s.i")), dateAfter(QStringLiteral("-1 - (s.i %% 3)")),
                       dateAfter(QStringLiteral("CASE WHEN s.i %% 9 = 0 THEN -0.5 ELSE 2 + (s.i %% 4) END")), series)
                  .replace(QStringLiteral("%%"), QStringLiteral("%")),
              {now, now, vehicles});
    // Bookings of free cars over the coming days, and a few cars in repair.
    db.ExeSql(QStringLiteral("insert into \"预约信息\" (\"预约编号\",\"车牌ID\",\"客户ID\",\"租赁模式\",\"取车时间\","
                             "\"还车时间\",\"预约状态\",\"预约时间\") select 'Y' || CAST(s.i AS VARCHAR), %1, (select "
                             "\"客户信息\" from \"viw客户信息\" limit 1), '日租', %2, %3, '预约', ? from %4 where "
                             "s.i %% 3 = 1")
                  .arg(plate.arg(QStringLiteral("s.i")), dateAfter(QStringLiteral("1 + (s.i %% 6)")),
                       dateAfter(QStringLiteral("3 + (s.i %% 6)")), series)
                  .replace(QStringLiteral("%%"), QStringLiteral("%")),
              {now, now, now, vehicles});
    db.ExeSql(
        QStringLiteral("update \"车辆信息\" set \"汽车状态\"='维修' where \"汽车状态\"='正常' and \"ID\" %% 50 = 7")
            .replace(QStringLiteral("%%"), QStringLiteral("%")));
    tx.commit();
    db.executeScript(QStringLiteral("ANALYZE"));
}

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The queries the sheet runs for the period, read bare through the session.
double queriesOnly(bool withVehicles, const QDate& first, int days)
{
    clsCurrentDb& db = gCurrentDb();
    return millisecondsOf([&] {
        if (withVehicles) {
            (void)rental::sheetVehicleTypes(db);
            (void)rental::sheetVehicles(db);
        }
        for (const rental::SheetQuery& q :
             rental::sheetBarQueries(db.engine(), QDateTime(first, QTime(0, 0)),
                                     QDateTime(first.addDays(days), QTime(0, 0)), currentDateTime()))
            (void)db.OpenRecordset(q.sql, q.params);
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int vehicles = argument(args, "--vehicles", QStringLiteral("1000")).toInt();
    const int contracts = argument(args, "--contracts", QStringLiteral("1000000")).toInt();
    if (vehicles <= 0 || contracts <= 0) {
        std::fprintf(stderr, "bench-sheet: --vehicles and --contracts want whole numbers above 0\n");
        return 2;
    }
    QString location = argument(args, "--location");
    const bool server = !location.isEmpty();
    if (!server) {
        const QString folder = argument(args, "--data", QString::fromUtf8(CARRENTAL_BENCH_DATA));
        QDir().mkpath(folder);
        location = QDir(folder).filePath(QStringLiteral("sheet-%1v-%2.db").arg(vehicles).arg(contracts));
        if (args.contains(QStringLiteral("--fresh")))
            QFile::remove(location);
    }
    try {
        // A server database already made by an earlier run is used as it is.
        bool made = !server && QFileInfo::exists(location);
        if (server) {
            auto earlier = std::make_unique<clsCurrentDb>(location);
            made = earlier->isOpen();
            if (made)
                setCurrentDb(std::move(earlier));
        }
        if (!made) {
            std::fprintf(stderr, "bench-sheet: making %s\n", qPrintable(location));
            QElapsedTimer making;
            making.start();
            createDatabase(location, CreateOptions{});
            setCurrentDb(std::make_unique<clsCurrentDb>(location));
            fill(gCurrentDb(), vehicles, contracts);
            std::fprintf(stderr, "bench-sheet: made in %.1f s\n", making.elapsed() / 1000.0);
        } else if (!server) {
            setCurrentDb(std::make_unique<clsCurrentDb>(location));
        }
        if (!gCurrentDb().isOpen()) {
            std::fprintf(stderr, "bench-sheet: %s\n", qPrintable(gCurrentDb().openError()));
            return 1;
        }
        gUserName = QStringLiteral("admin");

        // Warm the caches once, as a workstation that has been working has them.
        (void)queriesOnly(true, currentDateTime().date(), 14);

        std::vector<double> open, openFloor;
        for (int i = 0; i < kRuns; ++i) {
            std::unique_ptr<BookingSheetWindow> w;
            open.push_back(millisecondsOf([&] {
                w = std::make_unique<BookingSheetWindow>();
                w->resize(1400, 900);
                w->show();
                w->view()->viewport()->repaint();
            }));
            w.reset();
            settle();
            openFloor.push_back(queriesOnly(true, currentDateTime().date(), 14));
        }
        line("booking_sheet_open", median(open), "ms", median(openFloor));

        BookingSheetWindow w;
        w.resize(1400, 900);
        w.show();
        settle();
        BookingSheetView* view = w.view();
        std::vector<double> across, acrossFloor, down;
        for (int i = 0; i < kFrames; ++i) {
            // Back and forth a day, so every frame reads a period of its own near today.
            const int step = i % 2 == 0 ? 1 : -1;
            across.push_back(millisecondsOf([&] {
                view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + step);
                view->viewport()->repaint();
            }));
            acrossFloor.push_back(queriesOnly(false, view->firstDay(), view->days()));
            QScrollBar* bar = view->verticalScrollBar();
            const int next = bar->value() + bar->pageStep() > bar->maximum() ? 0 : bar->value() + bar->pageStep();
            down.push_back(millisecondsOf([&] {
                bar->setValue(next);
                view->viewport()->repaint();
            }));
        }
        line("booking_sheet_scroll", median(across), "ms", median(acrossFloor));
        // The same a year back: returned contracts are found by their return, so the further
        // back, the more index entries the query walks.
        view->horizontalScrollBar()->setValue(-365);
        settle();
        std::vector<double> past, pastFloor;
        for (int i = 0; i < kFrames; ++i) {
            const int step = i % 2 == 0 ? 1 : -1;
            past.push_back(millisecondsOf([&] {
                view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + step);
                view->viewport()->repaint();
            }));
            pastFloor.push_back(queriesOnly(false, view->firstDay(), view->days()));
        }
        line("booking_sheet_scroll_year_ago", median(past), "ms", median(pastFloor));
        view->horizontalScrollBar()->setValue(0);
        line("booking_sheet_scroll_down", median(down), "ms");
        std::fprintf(stderr, "bench-sheet: %d vehicles shown, %d with bars over 14 days\n",
                     static_cast<int>(view->vehicles().size()), static_cast<int>(view->bars().size()));
    } catch (const DbError& e) {
        std::fprintf(stderr, "bench-sheet: %s\n", qPrintable(e.message()));
        return 1;
    }
    setCurrentDb(nullptr);
    return 0;
}
