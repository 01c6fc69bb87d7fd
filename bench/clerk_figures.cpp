#include "clerk_figures.h"

#include "app/login_window.h"
#include "app/main_window.h"
#include "common/utilities.h"
#include "data/backup.h"
#include "data/schema.h"
#include "data/schema_names.h"
#include "data/session.h"
#include "figure_line.h"
#include "floors.h"
#include "measure.h"
#include "rental/core/contract_actions.h"
#include "unanswered_probe.h"
#include "windows/editors/editor_window.h"
#include "windows/list/list_catalogue.h"
#include "windows/list/list_window.h"
#include "windows/list/record_view.h"
#include "windows/window_registry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <optional>
#include <sqlite3.h>

namespace {

constexpr int kRuns = 5;

struct Run
{
    double ms = 0;
    double longest = 0;
};

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs the action under the probe; the action times itself (from the moment the clerk acts to
// the moment the window shows the result).
Run probed(const std::function<double()>& action)
{
    UnansweredProbe probe;
    Run r;
    r.ms = action();
    settle();
    r.longest = probe.stop();
    return r;
}

void spread(const char* name, const std::vector<double>& values, const char* what)
{
    if (values.empty())
        return;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    std::fprintf(stderr, "bench: %s: %s %.2f..%.2f (median %.2f, spread %.0f%%)\n", name, what, *low, *high,
                 median(values), median(values) > 0 ? 100.0 * (*high - *low) / median(values) : 0.0);
}

// The figure and its floor, interleaved: floor, figure, floor, figure, ...
// prepare runs before each run of the action, untimed and unprobed.
void figure(const char* name, const char* unit, const std::function<double()>& action,
            const std::function<double()>& floor = {}, double scale = 1, const std::function<void()>& prepare = {})
{
    std::vector<double> values, floors, longest;
    for (int i = 0; i < kRuns; ++i) {
        if (floor)
            floors.push_back(floor() / scale);
        if (prepare)
            prepare();
        const Run r = probed(action);
        values.push_back(r.ms / scale);
        longest.push_back(r.longest);
    }
    spread(name, values, "runs");
    spread(name, floors, "floor");
    printFigure(name, median(values), unit, floor ? median(floors) : -1, median(longest));
}

double since(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Waits, answering events, until done says so; false after the limit.
bool waitFor(const std::function<bool()>& done, int limitMs = 600000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

class Floors
{
public:
    explicit Floors(const ClerkContext& c) : m_c(c) {}
    double scan(const QString& sql, const QVariantList& params = {}) const
    {
        return millisecondsOf([&] {
            if (m_c.rawSqlite)
                rawSqliteScan(m_c.rawSqlite, sql, params);
            else
                rawPostgresScan(m_c.rawServer, sql, params);
        });
    }

private:
    const ClerkContext& m_c;
};

// The due list's query as the program reads it.
QString dueSql()
{
    return QStringLiteral(
        "select \"ID\",\"合同编号\",\"车牌号码\",\"车辆名称\",\"客户名称\",\"电话\",\"租车时间\",\"还车时间\" "
        "from \"vFind\" where \"合同状态\"=? and \"还车时间\" < ? order by \"还车时间\" desc, \"ID\" desc");
}

QVariantList dueParams()
{
    return {
        status::contractOpen,
        QDateTime(currentDateTime().date().addDays(1), QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))};
}

// The plain join of the query window's columns, the floor of reading it.
QString plainFindJoin()
{
    return QStringLiteral(
               "select r.\"ID\", r.\"合同编号\", r.\"合同状态\", r.\"车牌ID\", v.\"车辆名称\", v.\"车辆类型\", "
               "v.\"车辆颜色\", r.\"客户ID\", c.\"客户名称\", c.\"电话\", c.\"会员类型\", r.\"租赁模式\", "
               "r.\"租车时间\", r.\"还车时间\", r.\"归还日期\", r.\"证件是否齐全\", r.\"租车费用\", "
               "r.\"实收押金费用\", r.\"实际租车费用\", r.\"超时时间\", r.\"加油费\", r.\"罚单\", r.\"维修费用\", "
               "r.\"其它费用\", r.\"备注\" from \"汽车租赁信息\" r left join \"车辆信息\" v on v.\"车牌号码\" = "
               "r.\"车牌ID\" left join \"客户信息\" c on %1 = (r.\"客户ID\" || '')")
        .arg(customerTextOf(QStringLiteral("c")));
}

// Sign-in answered → the main window answers (signin_ready) → the due list is up (due_list),
// as the program's own start does it.
bool signInFigures(const ClerkContext& c)
{
    const Floors floors(c);
    std::vector<double> ready, due, dueFloors, readyLongest, dueLongest;
    for (int i = 0; i < kRuns; ++i) {
        dueFloors.push_back(floors.scan(dueSql(), dueParams()));
        auto* login = new LoginWindow;
        login->findChild<QLineEdit*>(QStringLiteral("txtUser"))->setText(QStringLiteral("admin"));
        login->findChild<QLineEdit*>(QStringLiteral("txtPws"))->setText(QStringLiteral("kelpo"));
        login->show();
        settle();
        QPointer<MainWindow> window;
        QElapsedTimer t;
        std::optional<double> readyAt;
        std::optional<UnansweredProbe> probe;
        QObject::connect(login, &LoginWindow::signedIn, [&] {
            t.start();
            probe.emplace();
            window = new MainWindow;
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->show();
            QTimer::singleShot(0, window, [w = window.data(), id = login->adminId()] {
                w->remindOfBuiltInPassword(id);
                w->afterSignIn();
            });
            // Taken after the work queued behind the window's first showing.
            QMetaObject::invokeMethod(
                window, [&] { readyAt = since(t); }, Qt::QueuedConnection);
        });
        login->cmdOK_Click();
        const auto dueUp = [&] {
            auto* list = window ? window->findChild<ListWindow*>(QStringLiteral("frm到期提醒Manage")) : nullptr;
            return list && list->isVisible() && list->view().rowCount() > 0;
        };
        if (!waitFor([&] { return readyAt.has_value() && dueUp(); })) {
            std::fprintf(stderr, "bench: the due list did not come up after sign-in\n");
            return false;
        }
        const double dueAt = since(t);
        settle();
        const double longest = probe ? probe->stop() : 0;
        ready.push_back(*readyAt);
        due.push_back(dueAt);
        readyLongest.push_back(longest);
        dueLongest.push_back(longest);
        if (window)
            window->close();
        delete login;
        settle();
    }
    spread("signin_ready", ready, "runs");
    spread("due_list", due, "runs");
    spread("due_list", dueFloors, "floor");
    printFigure("signin_ready", median(ready), "ms", -1, median(readyLongest));
    printFigure("due_list", median(due), "ms", median(dueFloors), median(dueLongest));
    return true;
}

QString figureName(const ListWindowEntry& e)
{
    if (e.name == QLatin1String("frmFind"))
        return QStringLiteral("open_find");
    return QStringLiteral("open_list_") + e.name;
}

bool listFigures(MainWindow& main, const ClerkContext& c)
{
    const Floors floors(c);
    for (const ListWindowEntry& e : listWindowCatalogue()) {
        const bool find = e.name == QLatin1String("frmFind");
        const QString sql = find ? plainFindJoin() : (e.load ? dueSql() : e.sql);
        const QVariantList params = e.load ? dueParams() : e.params;
        bool ok = true;
        figure(
            qPrintable(figureName(e)), "ms",
            [&] {
                QElapsedTimer t;
                t.start();
                auto* w = qobject_cast<ListWindow*>(main.showChild(e.name));
                settle();
                const double ms = since(t);
                ok = ok && w;
                main.mnCloseAc_Click();
                settle();
                return ms;
            },
            [&] { return floors.scan(sql, params); });
        if (!ok) {
            std::fprintf(stderr, "bench: %s did not open\n", qUtf8Printable(e.name));
            return false;
        }
        // What holding the list costs: the memory it grows by while open.
        {
            MemoryWatch watch;
            main.showChild(e.name);
            settle();
            watch.stop();
            std::fprintf(stderr, "bench: %s: memory growth %.1f MB while open, %.1f MB resident\n",
                         qUtf8Printable(figureName(e)), watch.growthMB(), residentMB());
            main.mnCloseAc_Click();
            settle();
        }
    }
    // 返回 in the query window reads it again.
    auto* find = qobject_cast<ListWindow*>(main.showChild(QStringLiteral("frmFind")));
    settle();
    figure(
        "back_find", "ms",
        [&] {
            QElapsedTimer t;
            t.start();
            find->findChild<QPushButton*>(QStringLiteral("cmdBack"))->click();
            settle();
            return since(t);
        },
        [&] { return floors.scan(plainFindJoin()); });
    main.mnCloseAc_Click();
    settle();
    return true;
}

// Opens a modal window and measures until its own event loop answers; then closes it.
double openModal(MainWindow& main, const QString& editor, const QString& condition)
{
    QElapsedTimer t;
    double ms = 0;
    QTimer::singleShot(0, [&] {
        ms = since(t);
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    t.start();
    openEditor(editor, &main, condition, QString());
    return ms;
}

qint64 number(const QString& sql, const QVariantList& params = {})
{
    return static_cast<qint64>(gCurrentDb().OpenRecordset(sql, params).number(0, 0));
}

bool contractFigures(MainWindow& main)
{
    const qint64 open =
        number(QStringLiteral("select max(\"ID\") from \"汽车租赁信息\" where \"合同状态\"=?"), {status::contractOpen});
    figure("open_rental_editor", "ms", [&] { return openModal(main, QStringLiteral("frm租车Edit"), QString()); });
    figure("open_settlement", "ms",
           [&] { return openModal(main, QStringLiteral("frm还车"), QStringLiteral(" ID=%1").arg(open)); });

    // Rent-outs on free cars, then their settlements: the office is as it was, with more contracts.
    const RecordSet free = gCurrentDb().OpenRecordset(
        QStringLiteral("select \"车牌号码\" from \"车辆信息\" where \"汽车状态\"=? order by \"ID\" limit %1")
            .arg(kRuns),
        {status::vehicleAvailable});
    if (free.RecordCount() < kRuns) {
        std::fprintf(stderr, "bench: fewer than %d free vehicles\n", kRuns);
        return false;
    }
    const QString customer = companyCustomerText();
    std::vector<rental::ContractValues> made;
    int next = 0;
    bool ok = true;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    figure("store_rentout", "ms", [&] {
        rental::ContractValues v;
        v.number = QStringLiteral("B%1-%2").arg(stamp).arg(next);
        v.plate = free.text(next++, 0);
        v.customer = customer;
        v.mode = modes::daily;
        v.start = currentDateTime();
        v.plannedReturn = v.start.addDays(3);
        v.papers = status::papersComplete;
        v.rent = 900;
        v.received = 5900;
        made.push_back(v);
        return millisecondsOf([&] { ok = rental::rentOut(gCurrentDb(), v).ok() && ok; });
    });
    next = 0;
    figure("store_settlement", "ms", [&] {
        const rental::ContractValues& v = made[static_cast<size_t>(next++)];
        const qint64 id =
            number(QStringLiteral("select \"ID\" from \"汽车租赁信息\" where \"合同编号\"=?"), {v.number});
        rental::SettlementValues s;
        s.actualFee = v.rent;
        s.customer = v.customer;
        s.mode = v.mode;
        s.start = v.start;
        s.plannedReturn = v.plannedReturn;
        s.papers = v.papers;
        s.returnDate = v.plannedReturn;
        return millisecondsOf([&] { ok = rental::settleContract(gCurrentDb(), id, s).ok() && ok; });
    });
    if (!ok)
        std::fprintf(stderr, "bench: a rent-out or settlement was refused\n");
    return ok;
}

// A save from a list: the row's editor opened by a double-click, one field changed, 保存 until
// the list shows the row again.
struct ListSave
{
    MainWindow& main;
    QString list;
    double operator()(int recordId, const QString& column, const QString& text) const
    {
        auto* w = qobject_cast<ListWindow*>(main.showChild(list));
        settle();
        auto* grid = w->findChild<QTableView*>(QStringLiteral("DG"));
        const RecordSet& rs = w->view().records();
        const int idColumn = rs.fieldIndex(QStringLiteral("ID"));
        int row = -1;
        for (int r = 0; r < w->view().rowCount() && row < 0; ++r) {
            if (rs.text(w->view().recordAt(r), idColumn) == QString::number(recordId))
                row = r;
        }
        if (row < 0)
            return -1;
        grid->setCurrentIndex(grid->model()->index(row, 1));
        QElapsedTimer t;
        QTimer::singleShot(0, [&] {
            auto* editor = qobject_cast<EditorWindow*>(QApplication::activeModalWidget());
            if (!editor)
                return;
            editor->setControlText(column, text);
            t.start();
            editor->findChild<QPushButton*>(QStringLiteral("cmdSave"))->click();
            if (editor->isVisible()) // refused: the run shows as an error
                editor->reject();
        });
        w->DG_DblClick();
        settle();
        return t.isValid() ? since(t) : -1;
    }
};

bool saveFigures(MainWindow& main)
{
    bool ok = true;
    const ListSave vehicles{main, QStringLiteral("frm汽车Manage")};
    int run = 0;
    figure("save_vehicle", "ms", [&] {
        const double ms = vehicles(1 + run % 3, QStringLiteral("车辆颜色"),
                                   run % 2 ? QStringLiteral("白色") : QStringLiteral("黑色"));
        ++run;
        ok = ok && ms >= 0;
        return ms;
    });
    const ListSave customers{main, QStringLiteral("frm客户信息Manage")};
    run = 0;
    figure("save_customer", "ms", [&] {
        const double ms = customers(2 + run % 3, QStringLiteral("电话"),
                                    QStringLiteral("1390000%1").arg(run, 4, 10, QLatin1Char('0')));
        ++run;
        ok = ok && ms >= 0;
        return ms;
    });
    const qint64 companyContracts =
        number(QStringLiteral("select count(*) from \"汽车租赁信息\" where \"客户ID\"=?"), {companyCustomerText()});
    std::fprintf(stderr, "bench: rename_customer_10000: the customer has %lld contracts\n",
                 static_cast<long long>(companyContracts));
    // A new name each time, as an office renames: going back and forth between two names would
    // have each rename's look-up walk past the dead versions of all the earlier ones.
    run = 0;
    const QString name = QStringLiteral("北京华信科技有限公司");
    // On the server each run starts as an office's rename does, long after the last one: its
    // autovacuum has cleared the row versions the earlier renames left. Without, five renames in
    // a row grow from 117 to 190 ms at 100,000 contracts, each unique index checking the dead
    // versions of the same keys.
    const auto vacuumed = [] {
        if (gCurrentDb().engine() == EngineKind::Postgres)
            gCurrentDb().ExeSql(QStringLiteral("VACUUM \"汽车租赁信息\""));
    };
    figure(
        "rename_customer_10000", "ms",
        [&] {
            const double ms = customers(1, QStringLiteral("客户名称"), QStringLiteral("%1 %2").arg(name).arg(++run));
            ok = ok && ms >= 0;
            return ms;
        },
        {}, 1, vacuumed);
    customers(1, QStringLiteral("客户名称"), name);
    main.mnCloseAc_Click();
    main.mnCloseAc_Click();
    settle();
    if (!ok)
        std::fprintf(stderr, "bench: a save from a list did not store\n");
    return ok;
}

// carrental-db check in a process of its own, given a time limit.
std::optional<double> timedCheck(const ClerkContext& c)
{
    QProcess check;
    QElapsedTimer t;
    t.start();
    check.start(c.tool, {QStringLiteral("check"), c.location});
    if (!check.waitForFinished(c.checkTimeoutSeconds * 1000)) {
        check.kill();
        check.waitForFinished();
        return std::nullopt;
    }
    // 0: nothing broken; 1: broken records listed. Anything else is a check that did not run.
    if (check.exitStatus() != QProcess::NormalExit || check.exitCode() > 1)
        std::fprintf(stderr, "bench: check failed: %s\n", check.readAllStandardError().constData());
    return since(t);
}

double sqliteQuickCheck(sqlite3* db)
{
    return millisecondsOf([&] { sqlite3_exec(db, "PRAGMA quick_check", nullptr, nullptr, nullptr); });
}

void toolFigures(const ClerkContext& c)
{
    // check: the whole database's rules; its floor on SQLite is the file's own quick check.
    std::vector<double> values, floors;
    bool timedOut = false;
    for (int i = 0; i < kRuns && !timedOut; ++i) {
        if (c.rawSqlite)
            floors.push_back(sqliteQuickCheck(c.rawSqlite) / 1000);
        const std::optional<double> ms = timedCheck(c);
        if (!ms)
            timedOut = true;
        else
            values.push_back(*ms / 1000);
    }
    if (timedOut) {
        std::fprintf(stderr, "bench: check: not done after %d s, stopped\n", c.checkTimeoutSeconds);
        std::printf("check\t>%d\ts\t%s\t-\t-\n", c.checkTimeoutSeconds,
                    floors.empty() ? "-" : qPrintable(QString::number(median(floors), 'f', 2)));
        std::fflush(stdout);
    } else {
        spread("check", values, "runs");
        spread("check", floors, "floor");
        printFigure("check", median(values), "s", floors.empty() ? -1 : median(floors));
    }

    // backup: the program's own copy, in the window's thread; the floor is SQLite's online backup
    // in one step with a quick check of the copy, or pg_dump.
    const QString folder = QDir(c.out).filePath(QStringLiteral("backups"));
    QDir().mkpath(folder);
    int run = 0;
    figure(
        "backup", "s",
        [&] {
            const QString file = QDir(folder).filePath(QStringLiteral("copy-%1.db").arg(run++));
            QFile::remove(file);
            const double ms = millisecondsOf([&] {
                try {
                    backupDatabase(c.location, file);
                } catch (const DbError& e) {
                    std::fprintf(stderr, "bench: backup: %s\n", qUtf8Printable(e.message()));
                }
            });
            QFile::remove(file);
            return ms;
        },
        [&] {
            const QString file = QDir(folder).filePath(QStringLiteral("floor.db"));
            QFile::remove(file);
            const double ms = millisecondsOf([&] {
                if (c.rawSqlite) {
                    sqlite3* to = nullptr;
                    sqlite3_open(file.toUtf8().constData(), &to);
                    sqlite3_backup* b = sqlite3_backup_init(to, "main", c.rawSqlite, "main");
                    if (b) {
                        sqlite3_backup_step(b, -1);
                        sqlite3_backup_finish(b);
                    }
                    sqlite3_exec(to, "PRAGMA quick_check", nullptr, nullptr, nullptr);
                    sqlite3_close(to);
                } else {
                    QProcess dump;
                    dump.start(QStringLiteral("pg_dump"),
                               {QStringLiteral("--format=custom"), QStringLiteral("--file=") + file, c.location});
                    dump.waitForFinished(-1);
                }
            });
            QFile::remove(file);
            return ms;
        },
        1000);
    printFigure("make_database", c.made.seconds, "s", c.made.floorSeconds);
}

} // namespace

bool runClerkFigures(MainWindow& main, const ClerkContext& context)
{
    if (!signInFigures(context) || !listFigures(main, context) || !contractFigures(main) || !saveFigures(main))
        return false;
    toolFigures(context);
    return true;
}
