// The due-and-late list: contracts still out whose planned return falls on today or earlier,
// around midnight and a month's end, with the customer's telephone, the vehicle and the hours
// late; and its window, from the menu and after sign-in, opening the return settlement.
#include "app/main_window.h"
#include "common/utilities.h"
#include "rental/core/due_contracts.h"
#include "rental/register_rental_lists.h"
#include "rental_fixture.h"
#include "support/prompt_script.h"
#include "support/test_database.h"
#include "windows/list/list_window.h"
#include "windows/list/record_view.h"
#include "windows/list/register_list_windows.h"
#include "windows/support/window_utils.h"
#include "windows/window_registry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace fixture;

namespace {

QDateTime at(int y, int m, int d, int h, int min, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

void addContract(clsCurrentDb& db, const QString& number, const QString& plate, const QString& customer,
                 const QDateTime& planned, const QString& state = status::contractOpen)
{
    db.ExeSql(
        QStringLiteral("insert into \"汽车租赁信息\" (\"合同编号\",\"车牌ID\",\"客户ID\",\"租赁模式\",\"租车时间\","
                       "\"还车时间\",\"合同状态\",\"归还日期\") values (?,?,?,?,?,?,?,?)"),
        {number, plate, customer, modes::daily, planned.addDays(-2), planned, state,
         state == status::contractOpen ? QVariant() : QVariant(planned)});
}

// Contracts due on both sides of the night from 31 January to 1 February.
void addDueOffice(clsCurrentDb& db)
{
    const Office o = addOffice(db);
    db.ExeSql(QStringLiteral("update \"客户信息\" set \"电话\"=? where \"客户名称\"=?"),
              {QStringLiteral("13800138000"), QStringLiteral("张伟")});
    db.ExeSql(QStringLiteral("update \"车辆信息\" set \"车辆名称\"=? where \"车牌号码\"=?"),
              {QStringLiteral("大众帕萨特"), QStringLiteral("京A12345")});
    // One open contract per vehicle, as the database allows.
    for (const char* plate : {"京D10001", "京D10002", "京D10003", "京D10004"})
        addVehicle(db, QString::fromUtf8(plate));
    addContract(db, QStringLiteral("G"), QStringLiteral("京A12345"), o.zhang, at(2025, 12, 31, 22, 0));
    addContract(db, QStringLiteral("A"), QStringLiteral("京D10001"), o.zhang, at(2026, 1, 31, 0, 0));
    addContract(db, QStringLiteral("B"), QStringLiteral("京B45678"), o.wang, at(2026, 1, 31, 23, 59, 59));
    addContract(db, QStringLiteral("C"), QStringLiteral("京D10002"), o.zhang, at(2026, 2, 1, 0, 0));
    addContract(db, QStringLiteral("D"), QStringLiteral("京D10003"), o.wang, at(2026, 2, 1, 23, 30));
    addContract(db, QStringLiteral("E"), QStringLiteral("京D10004"), o.zhang, at(2026, 2, 2, 0, 0));
    // Back before B went out: a car is on one contract at a time.
    addContract(db, QStringLiteral("returned"), QStringLiteral("京B45678"), o.wang, at(2026, 1, 27, 12, 0),
                status::contractReturned);
}

// "number:hours" of each row, in the list's order.
QString listed(const RecordSet& rs)
{
    QStringList out;
    const int number = rs.fieldIndex(QStringLiteral("合同编号"));
    const int hours = rs.fieldIndex(QString::fromUtf8(rental::kHoursLateColumn));
    for (int r = 0; r < rs.RecordCount(); ++r)
        out << rs.text(r, number) + QLatin1Char(':') + rs.text(r, hours);
    return out.join(QLatin1Char(','));
}

QStringList visits;

} // namespace

class TestDueContracts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void initTestCase()
    {
        registerListWindows();
        registerRentalLists();
        registerEditor(QStringLiteral("frm还车"), [](QWidget* parent) {
            auto* d = new QDialog(parent);
            QTimer::singleShot(0, d, [d] {
                visits << tagOf(d);
                d->reject();
            });
            return d;
        });
    }
    void cleanup() { setClock({}); }

    void aroundMidnight_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");
        const struct
        {
            const char* name;
            QDateTime now;
            const char* expected;
        } cases[] = {
            {"the last second of the month", at(2026, 1, 31, 23, 59, 59), "B:0,A:23,G:745"},
            {"midnight, the first of the month", at(2026, 2, 1, 0, 0), "D:0,C:0,B:0,A:24,G:746"},
            {"an hour into the month", at(2026, 2, 1, 1, 0, 30), "D:0,C:1,B:1,A:25,G:747"},
            {"the year before", at(2025, 12, 30, 12, 0), ""},
        };
        for (const auto& c : cases)
            QTest::addRow("%s", c.name) << c.now << QString::fromLatin1(c.expected);
    }
    void aroundMidnight()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QDateTime, now);
        QFETCH(QString, expected);
        TestDatabase t(engine);
        addDueOffice(gCurrentDb());
        const RecordSet due = rental::dueContracts(gCurrentDb(), now);
        QCOMPARE(listed(due), expected);
        if (due.isEmpty())
            return;
        QStringList columns;
        for (int c = 0; c < due.fieldCount(); ++c)
            columns << due.field(c).name;
        QCOMPARE(columns, (QStringList{"ID", "合同编号", "车牌号码", "车辆名称", "客户名称", "电话", "租车时间",
                                       "还车时间", "超时小时"}));
        const int last = due.RecordCount() - 1; // G: 张伟 in 京A12345
        QCOMPARE(due.text(last, QStringLiteral("车牌号码")), QStringLiteral("京A12345"));
        QCOMPARE(due.text(last, QStringLiteral("车辆名称")), QStringLiteral("大众帕萨特"));
        QCOMPARE(due.text(last, QStringLiteral("客户名称")), QStringLiteral("张伟"));
        QCOMPARE(due.text(last, QStringLiteral("电话")), QStringLiteral("13800138000"));
        QCOMPARE(due.text(last, QStringLiteral("还车时间")), QStringLiteral("2025-12-31 22:00:00"));
    }

    // From 日常业务, and by itself after sign-in only when something is due; a double-click
    // opens the return settlement on the contract; the hours filter as a number.
    void window()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        addDueOffice(gCurrentDb());
        PromptScript prompts;
        MainWindow main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        QSignalSpy checked(&main, &MainWindow::dueListChecked);
        setClock([] { return at(2025, 12, 30, 12, 0); });
        main.showDueListIfAny();
        QTRY_COMPARE(checked.count(), 1);
        QVERIFY(main.mdiArea()->subWindowList().isEmpty());

        setClock([] { return at(2026, 2, 1, 0, 0); });
        main.showDueListIfAny();
        QTRY_COMPARE(checked.count(), 2);
        auto* list = qobject_cast<ListWindow*>(main.activeChild());
        QVERIFY(list);
        QCOMPARE(list->objectName(), QStringLiteral("frm到期提醒Manage"));
        QVERIFY(list->windowTitle().startsWith(QStringLiteral("到期提醒-")));
        QCOMPARE(list->view().rowCount(), 5);
        list->cmdClose_Click();
        QTRY_VERIFY(main.mdiArea()->subWindowList().isEmpty());

        QAction* item = main.findChild<QAction*>(QStringLiteral("mnuDueManage"));
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("到期提醒"));
        item->trigger();
        list = qobject_cast<ListWindow*>(main.activeChild());
        QVERIFY(list);
        QTableView* grid = list->findChild<QTableView*>(QStringLiteral("DG"));
        const QModelIndex first = grid->model()->index(0, 1);
        const QPoint middle = grid->visualRect(first).center();
        visits.clear();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, middle);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, middle);
        const QString id = list->view().records().text(list->view().recordAt(0), 0);
        QTRY_COMPARE(visits, QStringList{QStringLiteral(" ID=") + id});

        list->findChild<QComboBox*>(QStringLiteral("Combo1"))->setEditText(QStringLiteral("超时小时"));
        list->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("24"));
        list->cmdFilter_Click();
        QCOMPARE(list->view().rowCount(), 1);
        QCOMPARE(prompts.count(), 0);
    }
};

QTEST_MAIN(TestDueContracts)
#include "tst_due_contracts.moc"
