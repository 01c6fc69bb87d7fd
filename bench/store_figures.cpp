#include "store_figures.h"

#include "bench_database.h"
#include "clerk_measure.h"

#include "app/main_window.h"
#include "common/utilities.h"
#include "data/schema_names.h"
#include "data/session.h"
#include "measure.h"
#include "rental/core/contract_actions.h"
#include "windows/editors/editor_window.h"
#include "windows/list/list_window.h"
#include "windows/list/record_view.h"
#include "windows/window_registry.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <cstdio>

namespace {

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

// The first value of the first row; -1 when there is no row.
qint64 number(const QString& sql, const QVariantList& params = {})
{
    const RecordSet rs = gCurrentDb().OpenRecordset(sql, params);
    return rs.RecordCount() > 0 ? static_cast<qint64>(rs.number(0, 0)) : -1;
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
        // The operator double-clicks a row of a list that has all its rows.
        waitFor([&] { return !w->isReading(); });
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

} // namespace

bool contractFigures(MainWindow& main, qint64 branch)
{
    const qint64 open =
        number(QStringLiteral("select max(\"ID\") from \"汽车租赁信息\" where \"合同状态\"=?"), {status::contractOpen});
    figure("open_rental_editor", "ms", [&] { return openModal(main, QStringLiteral("frm租车Edit"), QString()); });
    figure("open_settlement", "ms",
           [&] { return openModal(main, QStringLiteral("frm还车"), QStringLiteral(" ID=%1").arg(open)); });

    // Rent-outs on free cars, then their settlements: the office is as it was, with more contracts.
    // The office's clock stands still: a car an earlier run rented out and settled three days
    // on is taken until then, so each run takes cars with no contract past now. On a chain,
    // cars that stand at the branch and are not on their way to another.
    const QString notTaken = QStringLiteral("not exists (select 1 from \"汽车租赁信息\" k where k.\"车牌ID\" = "
                                            "v.\"车牌号码\" and k.\"归还日期\" > ?)");
    const RecordSet free =
        branch > 0
            ? gCurrentDb().OpenRecordset(
                  QStringLiteral(
                      "select v.\"车牌号码\" from \"车辆信息\" v join \"车辆网点\" n on n.\"车辆ID\"=v.\"ID\" "
                      "where v.\"汽车状态\"=? and %1 and n.\"当前网点ID\"=? and not exists (select 1 from "
                      "\"调车记录\" t where t.\"车辆ID\"=v.\"ID\" and t.\"调车状态\"=?) order by v.\"ID\" "
                      "limit %2")
                      .arg(notTaken)
                      .arg(kRuns),
                  {status::vehicleAvailable, currentDateTime(), branch, QStringLiteral("在途")})
            : gCurrentDb().OpenRecordset(QStringLiteral("select \"车牌号码\" from \"车辆信息\" v where \"汽车状态\"=? "
                                                        "and %1 order by \"ID\" limit %2")
                                             .arg(notTaken)
                                             .arg(kRuns),
                                         {status::vehicleAvailable, currentDateTime()});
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
        rental::ActionResult result;
        const double ms = millisecondsOf([&] { result = rental::rentOut(gCurrentDb(), v); });
        if (!result.ok())
            std::fprintf(stderr, "bench: the rent-out of %s was refused: %s\n", qUtf8Printable(v.plate),
                         qUtf8Printable(result.message));
        ok = ok && result.ok();
        return ms;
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

bool saveFigures(MainWindow& main, qint64 branch)
{
    bool ok = true;
    const ListSave vehicles{main, QStringLiteral("frm汽车Manage")};
    // The first three cars of the list: on a chain, of those that stand at the branch.
    const RecordSet first =
        branch > 0
            ? gCurrentDb().OpenRecordset(QStringLiteral("select \"车辆ID\" from \"车辆网点\" where "
                                                        "\"当前网点ID\"=? order by \"车辆ID\" limit 3"),
                                         {branch})
            : gCurrentDb().OpenRecordset(QStringLiteral("select \"ID\" from \"车辆信息\" order by \"ID\" limit 3"));
    if (first.RecordCount() < 3) {
        std::fprintf(stderr, "bench: fewer than 3 vehicles to save\n");
        return false;
    }
    int run = 0;
    figure("save_vehicle", "ms", [&] {
        const double ms = vehicles(static_cast<int>(first.number(run % 3, 0)), QStringLiteral("车辆颜色"),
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
