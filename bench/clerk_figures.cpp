#include "clerk_figures.h"

#include "branch_lists.h"
#include "clerk_measure.h"
#include "store_figures.h"
#include "tool_figures.h"

#include "app/login_window.h"
#include "app/main_window.h"
#include "common/utilities.h"
#include "data/schema.h"
#include "data/schema_names.h"
#include "data/session.h"
#include "figure_line.h"
#include "measure.h"
#include "unanswered_probe.h"
#include "windows/list/list_catalogue.h"
#include "windows/list/list_window.h"
#include "windows/list/record_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <optional>

namespace {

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
        if (c.branch > 0)
            dueFloors.push_back(floors.scan(dueQuery(c.branch).sql, dueQuery(c.branch).params));
        else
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

// A list opened from the main window (or read again by act), timed until its first rows show
// and until the last has come in.
struct Reading
{
    double first = -1;
    double all = 0;
};

Reading readList(ListWindow* w, const QElapsedTimer& t)
{
    Reading r;
    if (w && w->view().rowCount() > 0)
        r.first = since(t);
    waitFor([&] {
        if (r.first < 0 && w && w->view().rowCount() > 0)
            r.first = since(t);
        return !w || !w->isReading();
    });
    settle();
    r.all = since(t);
    if (r.first < 0)
        r.first = r.all;
    return r;
}

// The bytes of the list's values as text, as the grid shows them: what the list holds.
double rawTextMB(const RecordSet& rs)
{
    double bytes = 0;
    for (int c = 0; c < rs.fieldCount(); ++c) {
        const FieldKind kind = rs.field(c).kind;
        for (int row = 0; row < rs.RecordCount(); ++row) {
            if (rs.isNull(row, c))
                continue;
            bytes += kind == FieldKind::Text || kind == FieldKind::Other ? rs.utf8(row, c).size()
                                                                         : rs.text(row, c).toUtf8().size();
        }
    }
    return bytes / (1024.0 * 1024.0);
}

bool listFigures(MainWindow& main, const ClerkContext& c)
{
    const Floors floors(c);
    for (const ListWindowEntry& e : listWindowCatalogue()) {
        const bool find = e.name == QLatin1String("frmFind");
        // A branch's list: the same rows read bare.
        const std::optional<BranchQuery> own = c.branch > 0 ? branchQuery(e, c.branch) : std::nullopt;
        const QString sql = own ? own->sql : (find ? plainFindJoin() : (e.load ? dueSql() : e.sql));
        const QVariantList params = own ? own->params : (e.load ? dueParams() : e.params);
        bool ok = true;
        std::vector<double> firsts;
        figure(
            qPrintable(figureName(e)), "ms",
            [&] {
                QElapsedTimer t;
                t.start();
                auto* w = qobject_cast<ListWindow*>(main.showChild(e.name));
                const Reading r = readList(w, t);
                firsts.push_back(r.first);
                ok = ok && w;
                main.mnCloseAc_Click();
                settle();
                return r.all;
            },
            [&] { return floors.scan(sql, params); });
        if (!ok) {
            std::fprintf(stderr, "bench: %s did not open\n", qUtf8Printable(e.name));
            return false;
        }
        std::fprintf(stderr, "bench: %s: the first rows show after %.1f ms\n", qUtf8Printable(figureName(e)),
                     median(firsts));
        if (find)
            printFigure("first_rows_find", median(firsts), "ms");
        // What holding the list costs: the memory it holds while open, against the text of its
        // values; and the most it took while its rows came in.
        {
            malloc_trim(0);
            const double before = residentMB();
            MemoryWatch watch;
            QElapsedTimer t;
            t.start();
            auto* w = qobject_cast<ListWindow*>(main.showChild(e.name));
            readList(w, t);
            watch.stop();
            malloc_trim(0);
            const double held = residentMB() - before;
            const double text = w ? rawTextMB(w->view().records()) : 0;
            std::fprintf(stderr,
                         "bench: %s: holds %.1f MB while open (%.1f MB at most while reading) for %.1f MB of text, "
                         "%.1f MB resident\n",
                         qUtf8Printable(figureName(e)), held, watch.growthMB(), text, residentMB());
            if (find)
                printFigure("memory_find", held, "MB", text);
            main.mnCloseAc_Click();
            settle();
        }
    }
    // 返回 in the query window reads it again.
    auto* find = qobject_cast<ListWindow*>(main.showChild(QStringLiteral("frmFind")));
    QElapsedTimer opened;
    opened.start();
    readList(find, opened);
    figure(
        "back_find", "ms",
        [&] {
            QElapsedTimer t;
            t.start();
            find->findChild<QPushButton*>(QStringLiteral("cmdBack"))->click();
            return readList(find, t).all;
        },
        [&] {
            if (c.branch > 0) {
                const BranchQuery own = *branchQuery(*findListWindowEntry(QStringLiteral("frmFind")), c.branch);
                return floors.scan(own.sql, own.params);
            }
            return floors.scan(plainFindJoin());
        });
    main.mnCloseAc_Click();
    settle();
    // Closed while its rows come in: the read stops with the window.
    figure("close_find_reading", "ms", [&] {
        auto* w = qobject_cast<ListWindow*>(main.showChild(QStringLiteral("frmFind")));
        settle();
        QElapsedTimer t;
        t.start();
        if (w)
            main.mnCloseAc_Click();
        settle();
        return since(t);
    });
    return true;
}

} // namespace

bool runClerkFigures(MainWindow& main, const ClerkContext& context)
{
    if (!signInFigures(context) || !listFigures(main, context) || !contractFigures(main, context.branch) ||
        !saveFigures(main, context.branch))
        return false;
    return toolFigures(context);
}
