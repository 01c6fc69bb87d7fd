// One whole rental through the program, on every engine: rented from the menu, seen in both
// contract lists, settled from "还车管理", gone from both lists, returned in the query window,
// and the vehicle available again.
#include "app/main_window.h"
#include "app/register_windows.h"
#include "rental/rental_edit_window.h"
#include "rental/return_window.h"
#include "rental_fixture.h"
#include "rental_windows_fixture.h"
#include "support/prompt_script.h"
#include "support/test_database.h"
#include "windows/list/list_window.h"
#include "windows/list/record_view.h"
#include "windows/window_registry.h"

#include <QAction>
#include <QApplication>
#include <QTableView>
#include <QTimer>
#include <functional>

using namespace fixture;

namespace {

// Runs the step on the modal window once it is up (the opener waits inside its exec).
void onModal(std::function<void(QDialog*)> step)
{
    QTimer::singleShot(0, qApp, [step] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d)
            qFatal("no modal window came up");
        step(d);
        if (d->isVisible()) {
            qWarning("the modal window stayed open; closing it");
            d->reject();
        }
    });
}

ListWindow* openList(MainWindow& main, const char* item)
{
    main.findChild<QAction*>(QString::fromUtf8(item))->trigger();
    auto* list = qobject_cast<ListWindow*>(main.activeChild());
    if (!list)
        qFatal("no list window for %s", item);
    return list;
}

// The column's texts of the rows on show.
QStringList columnOf(ListWindow* list, const char* name)
{
    const RecordSet& rs = list->view().records();
    const int c = rs.fieldIndex(QString::fromUtf8(name));
    QStringList out;
    for (int r = 0; r < list->view().rowCount(); ++r)
        out << rs.text(list->view().recordAt(r), c);
    return out;
}

void doubleClickRow(ListWindow* list, int row)
{
    auto* grid = list->findChild<QTableView*>(QStringLiteral("DG"));
    const QModelIndex cell = grid->model()->index(row, 1);
    grid->scrollTo(cell);
    const QPoint at = grid->visualRect(cell).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class TestRentalFlow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void initTestCase() { registerAllWindows(); }
    void cleanup() { setClock({}); }

    void wholeRental()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        fixClock(friday());
        PromptScript prompts;
        prompts.answer(vbNo); // no agreement
        prompts.answer(vbNo); // no second contract
        MainWindow main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        // 日常业务 → 租车.
        QString seenCaption;
        onModal([&](QDialog* d) {
            seenCaption = d->objectName();
            combo(d, "Text3")->setText(QStringLiteral("京A12345"));
            combo(d, "Text4")->setText(o.zhang);
            combo(d, "Text5")->setText(modes::daily);
            child<QComboBox>(d, "Text8")->setEditText(status::papersComplete);
            picker(d, "Text7")->setValue(friday().addDays(3));
            line(d, "Text1")->setText(QStringLiteral("5810"));
            button(d, "cmdAddNew")->click();
        });
        main.findChild<QAction*>(QStringLiteral("mnuqczlxxEdit"))->trigger();
        QCOMPARE(seenCaption, QStringLiteral("frm租车Edit"));
        QCOMPARE(numbersHidden(prompts.texts()), (QStringList{kAgreementOffer, "新增记录成功,是否继续新增?"}));
        const QString number = QStringLiteral("2008050210000050");
        QCOMPARE(vehicleState(gCurrentDb(), QStringLiteral("京A12345")), QStringLiteral("使用中"));

        // Both contract lists show it.
        ListWindow* rentals = openList(main, "mnubar");
        QCOMPARE(columnOf(rentals, "合同编号"), QStringList{number});
        QCOMPARE(columnOf(rentals, "租车费用"), QStringList{"810"});
        ListWindow* returns = openList(main, "mnuqczlxxManage");
        QCOMPARE(columnOf(returns, "合同编号"), QStringList{number});

        // Settled from 还车管理 on the Monday it was due.
        fixClock(friday().addDays(3));
        QString settlementSummary;
        onModal([&](QDialog* d) {
            QCOMPARE(d->objectName(), QStringLiteral("frm还车"));
            QCOMPARE(tagOf(d), QStringLiteral(" ID=") + QString::number(contractId(gCurrentDb(), number)));
            button(d, "Command1")->click();
            settlementSummary = child<QPlainTextEdit>(d, "Text1")->toPlainText();
            prompts.answer(vbYes); // print the receipt
            button(d, "cmdSave")->click();
        });
        doubleClickRow(returns, 0);
        QVERIFY(settlementSummary.endsWith(QStringLiteral("\n 计算押金费用  应该: 找零 5000")));
        QCOMPARE(prompts.last(), kReceiptOffer);
        QCOMPARE(prompts.papersAsked(), 1); // the receipt goes where the operator says

        // Gone from both lists (the rental list on its 返回), returned in the query window.
        QCOMPARE(returns->view().rowCount(), 0);
        rentals->cmdBack_Click();
        QCOMPARE(rentals->view().rowCount(), 0);
        ListWindow* find = openList(main, "mnuSystemmaintenance");
        QCOMPARE(columnOf(find, "合同编号"), QStringList{number});
        QCOMPARE(columnOf(find, "合同状态"), QStringList{"归还"});
        QCOMPARE(columnOf(find, "实际租车费用"), QStringList{"810"});
        QCOMPARE(columnOf(find, "归还日期"), QStringList{"2008-05-05 10:00:00"});
        // Both papers again from the query window, for the contract of the current row.
        prompts.clear();
        auto* findGrid = find->findChild<QTableView*>(QStringLiteral("DG"));
        findGrid->setCurrentIndex(findGrid->model()->index(0, 1));
        find->findChild<QPushButton*>(QStringLiteral("cmdPrintReceipt"))->click();
        find->findChild<QPushButton*>(QStringLiteral("cmdPrintAgreement"))->click();
        QCOMPARE(prompts.count(), 0);
        QCOMPARE(prompts.papersAsked(), 3);
        QCOMPARE(vehicleState(gCurrentDb(), QStringLiteral("京A12345")), QStringLiteral("正常"));

        // The vehicle is offered again for the next rental.
        onModal([&](QDialog* d) {
            QStringList plates;
            for (int i = 0; i < combo(d, "Text3")->count(); ++i)
                plates << combo(d, "Text3")->itemText(i);
            QVERIFY(plates.contains(QStringLiteral("京A12345")));
            d->reject();
        });
        main.findChild<QAction*>(QStringLiteral("mnuqczlxxEdit"))->trigger();
    }
};

QTEST_MAIN(TestRentalFlow)
#include "tst_rental_flow.moc"
