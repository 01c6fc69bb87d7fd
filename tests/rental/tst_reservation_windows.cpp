// The booking windows driven as an operator drives them, on every engine: a booking made in the
// reservation editor with its rent estimate, picked up in the rental contract editor filled from
// it, cancelled by "删除(&D)" and by the booking list's "取消预约(&X)".
#include "data/reservation_table.h"
#include "rental/core/due_reminders.h"
#include "rental/core/reservation_actions.h"
#include "rental/register_rental_windows.h"
#include "rental/rental_edit_window.h"
#include "rental/reservation_edit_window.h"
#include "rental_fixture.h"
#include "rental_windows_fixture.h"
#include "support/prompt_script.h"
#include "support/test_database.h"
#include "windows/list/list_catalogue.h"
#include "windows/list/list_window.h"
#include "windows/list/record_view.h"

#include <QTableView>

using namespace fixture;

namespace {

// Saturday 10:00 to Monday 10:00, a week after the clock's Friday.
const QDateTime kPickup(QDate(2008, 5, 10), QTime(10, 0));
const QDateTime kReturn(QDate(2008, 5, 12), QTime(10, 0));

QString stateOf(qint64 id)
{
    const RecordSet rs = gCurrentDb().OpenRecordset(
        QStringLiteral("select \"预约状态\", \"合同ID\" from \"预约信息\" where \"ID\"=?"), {id});
    return rs.RecordCount() == 0 ? QStringLiteral("<no row>") : rs.text(0, 0) + QLatin1Char('/') + rs.text(0, 1);
}

qint64 booked(const Office& o, const QDateTime& pickup = kPickup, const QDateTime& plannedReturn = kReturn,
              const QString& number = QStringLiteral("2008050110000000"))
{
    rental::ReservationValues b;
    b.number = number;
    b.plate = QStringLiteral("京A12345");
    b.customer = o.wang;
    b.mode = modes::daily;
    b.pickup = pickup;
    b.plannedReturn = plannedReturn;
    b.advance = 300;
    qint64 id = 0;
    if (!rental::bookReservation(gCurrentDb(), b, &id).ok())
        qFatal("booking not stored");
    return id;
}

} // namespace

class TestReservationWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void initTestCase() { registerRentalWindows(); }
    void init() { fixClock(friday()); }
    void cleanup() { setClock({}); }

    void bookInTheEditor()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        PromptScript prompts;
        prompts.answer(vbNo); // no second booking
        auto w = openWindow<ReservationEditWindow>();

        QCOMPARE(line(w.get(), "Text2")->text(), ContractWindow::kNumberOnSave);
        QCOMPARE(line(w.get(), "Text8")->text(), reservation::booked);
        combo(w.get(), "Text4")->setText(o.zhang);
        combo(w.get(), "Text3")->setText(QStringLiteral("京A12345"));
        combo(w.get(), "Text5")->setText(modes::daily);
        picker(w.get(), "Text6")->setValue(kPickup);
        picker(w.get(), "Text7")->setValue(kReturn);
        line(w.get(), "Text1")->setText(QStringLiteral("300"));
        QCOMPARE(line(w.get(), "txtCarInfo")->text(), QStringLiteral("京A12345 日租金 260 元 空闲"));
        button(w.get(), "Command1")->click();
        // A weekend at 320 a day, 10 % off for the gold member.
        QVERIFY2(label(w.get(), "Label1").startsWith(QStringLiteral("预计租金 576 元, 押金 5000 元")),
                 qPrintable(label(w.get(), "Label1")));
        QCOMPARE(prompts.count(), 0);

        fixClock(friday().addSecs(61));
        button(w.get(), "cmdAddNew")->click();
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("预约成功, 预约编号 2008050210010151。是否继续新增?")});
        QVERIFY(!w->isVisible());
        const RecordSet rs = gCurrentDb().OpenRecordset(QStringLiteral(
            "select \"车牌ID\",\"客户ID\",\"取车时间\",\"预付定金\",\"预约状态\",\"管理员\" from \"预约信息\""));
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.text(0, 0), QStringLiteral("京A12345"));
        QCOMPARE(rs.text(0, 1), o.zhang);
        QCOMPARE(rs.text(0, 2), QStringLiteral("2008-05-10 10:00:00"));
        QCOMPARE(rs.text(0, 3), QStringLiteral("300"));
        QCOMPARE(rs.text(0, 4), reservation::booked);

        // The same car over the same days again: refused, naming the booking.
        prompts.clear();
        auto again = openWindow<ReservationEditWindow>();
        combo(again.get(), "Text4")->setText(o.wang);
        combo(again.get(), "Text3")->setText(QStringLiteral("京A12345"));
        combo(again.get(), "Text5")->setText(modes::daily);
        picker(again.get(), "Text6")->setValue(kPickup.addDays(1));
        picker(again.get(), "Text7")->setValue(kReturn.addDays(1));
        QCOMPARE(line(again.get(), "txtCarInfo")->text(),
                 QStringLiteral("京A12345 日租金 260 元 已被预约 2008-05-10 10:00:00 至 2008-05-12 10:00:00 (预约编号 "
                                "2008050210010151)"));
        button(again.get(), "cmdAddNew")->click();
        QCOMPARE(prompts.count(), 1);
        QVERIFY2(prompts.last().contains(reservation::overlapMessage) &&
                     prompts.last().contains(QStringLiteral("2008050210010151")),
                 qPrintable(prompts.last()));
        QVERIFY(again->isVisible());
    }

    // A car in repair is booked only after the question; the car line says so first.
    void bookACarInRepair_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("booked all the same") << vbYes;
        QTest::newRow("not booked") << vbNo;
    }
    void bookACarInRepair()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(int, answer);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        PromptScript prompts;
        prompts.answer(answer);
        if (answer == vbYes)
            prompts.answer(vbNo); // no second booking
        auto w = openWindow<ReservationEditWindow>();
        combo(w.get(), "Text4")->setText(o.zhang);
        combo(w.get(), "Text3")->setText(QStringLiteral("京C11223"));
        combo(w.get(), "Text5")->setText(modes::daily);
        picker(w.get(), "Text6")->setValue(kPickup);
        picker(w.get(), "Text7")->setValue(kReturn);
        QCOMPARE(line(w.get(), "txtCarInfo")->text(), QStringLiteral("京C11223 日租金 260 元 维修中"));
        button(w.get(), "cmdAddNew")->click();
        QCOMPARE(prompts.texts().first(), QStringLiteral("车辆 京C11223 正在维修, 是否仍然预约?"));
        QCOMPARE(prompts.unusedAnswers(), 0);
        const int stored = static_cast<int>(
            gCurrentDb().OpenRecordset(QStringLiteral("select count(*) from \"预约信息\"")).number(0, 0));
        QCOMPARE(stored, answer == vbYes ? 1 : 0);
        QCOMPARE(w->isVisible(), answer != vbYes);
    }

    // A pickup: the contract runs from the moment of 添加 to the booked return, priced for that
    // period; the advance and what is left to take are shown; one question (the agreement) and
    // the window closes. Far ahead of the booked time it asks first, naming both times.
    void pickUpFromTheBooking_data()
    {
        QTest::addColumn<int>("hoursEarly");
        QTest::addColumn<int>("answer"); // to the early pickup's question; 0: none asked
        QTest::newRow("an hour early") << 1 << 0;
        QTest::newRow("a week early, picked up") << 7 * 24 << vbYes;
        QTest::newRow("a week early, not now") << 7 * 24 << vbNo;
    }
    void pickUpFromTheBooking()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(int, hoursEarly);
        QFETCH(int, answer);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        fixClock(kPickup.addDays(-9));
        const qint64 id = booked(o);
        const QDateTime now = kPickup.addSecs(-3600 * hoursEarly + 17);
        fixClock(now);
        PromptScript prompts;
        if (answer)
            prompts.answer(answer);
        if (answer != vbNo)
            prompts.answer(vbNo); // no agreement printed
        auto w = std::make_unique<RentalEditWindow>();
        w->takeFromReservation(id);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));

        QCOMPARE(combo(w.get(), "Text3")->Text(), QStringLiteral("京A12345"));
        QCOMPARE(combo(w.get(), "Text4")->Text(), o.wang);
        QCOMPARE(combo(w.get(), "Text5")->Text(), modes::daily);
        QCOMPARE(picker(w.get(), "Text6")->Value(), now);
        QCOMPARE(picker(w.get(), "Text7")->Value(), kReturn);
        // Rent and the car's deposit of 5000, all of it still to take but the advance of 300.
        const QString rent = line(w.get(), "Text9")->text();
        const double upFront = rent.toDouble() + 5000;
        QCOMPARE(line(w.get(), "Text1")->text(), plainNumber(upFront));
        QCOMPARE(line(w.get(), "txtAdvance")->text(),
                 QStringLiteral("预约已付定金 300 元, 本次还应收取 %1 元 (实收押金费用 %2 元减去定金)")
                     .arg(plainNumber(upFront - 300), plainNumber(upFront)));
        child<QComboBox>(w.get(), "Text8")->setEditText(status::papersComplete);
        QVERIFY(w->windowTitle().endsWith(QStringLiteral("取车: 预约 2008050110000000")));
        fixClock(now.addSecs(40));
        button(w.get(), "cmdAddNew")->click();
        QCOMPARE(prompts.unusedAnswers(), 0);
        if (answer) {
            QCOMPARE(prompts.texts().first(),
                     QStringLiteral("预约的取车时间是 2008-05-10 10:00:00, 现在是 %1, 提前 167.9 小时取车。\n"
                                    "是否现在取车? 合同的租车时间记为现在。")
                         .arg(formatDateTime(now.addSecs(40))));
        }
        const RecordSet rs = gCurrentDb().OpenRecordset(
            QStringLiteral("select \"ID\",\"客户ID\",\"实收押金费用\",\"租车时间\",\"还车时间\" from \"汽车租赁信息\" "
                           "where \"合同状态\"='出租'"));
        if (answer == vbNo) {
            QCOMPARE(rs.RecordCount(), 0);
            QCOMPARE(stateOf(id), reservation::booked + QLatin1Char('/'));
            QVERIFY(w->isVisible());
            return;
        }
        QCOMPARE(prompts.texts().last().section(QLatin1Char('\n'), 1), QStringLiteral("是否打印租车合同?"));
        QVERIFY(!w->isVisible());
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.text(0, 1), o.wang);
        QCOMPARE(rs.dateTime(0, 3), now.addSecs(40));
        QCOMPARE(rs.dateTime(0, 4), kReturn);
        QCOMPARE(stateOf(id), reservation::pickedUp + QLatin1Char('/') + rs.text(0, 0));
    }

    // The due list after the contracts due: the day's pickups and the no-shows, which the
    // operator marks "未到" once their pickup has passed.
    void dueList()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        rental::ContractValues late = sampleContract(QStringLiteral("H-LATE"), QStringLiteral("京B45678"), o.zhang);
        late.start = friday().addDays(-3);
        late.plannedReturn = friday().addSecs(-7200);
        QVERIFY(rental::rentOut(gCurrentDb(), late).ok());
        // Booked two days ago for yesterday.
        fixClock(friday().addDays(-2));
        const qint64 missed = booked(o, friday().addDays(-1), friday().addSecs(4 * 3600), QStringLiteral("Y-MISSED"));
        fixClock(friday());
        booked(o, friday().addSecs(5 * 3600), friday().addDays(3), QStringLiteral("Y-TODAY"));
        booked(o, kPickup.addDays(5), kReturn.addDays(5), QStringLiteral("Y-LATER"));
        // The car of today's pickup is still out, due back before it.
        rental::ContractValues before = sampleContract(QStringLiteral("H-BEFORE"), QStringLiteral("京A12345"), o.wang);
        before.start = friday().addDays(-1);
        before.plannedReturn = friday().addSecs(2 * 3600);
        QVERIFY(rental::rentOut(gCurrentDb(), before).ok());

        const RecordSet due = rental::dueReminders(gCurrentDb(), friday());
        QStringList rows;
        for (int r = 0; r < due.RecordCount(); ++r)
            rows << QStringList{due.text(r, QStringLiteral("合同编号")), due.text(r, QStringLiteral("到期事项")),
                                due.text(r, QStringLiteral("客户名称")), due.text(r, QStringLiteral("超时小时"))}
                        .join(QLatin1Char('|'));
        QCOMPARE(rows, (QStringList{"H-BEFORE|到期还车|王芳|0", "H-LATE|到期还车|张伟|2",
                                    "Y-MISSED|预约未到 (车未还, 合同编号 H-BEFORE)|王芳|24",
                                    "Y-TODAY|今日取车 (车未还, 合同编号 H-BEFORE)|王芳|0"}));

        PromptScript prompts;
        ListWindow list(*findListWindowEntry(QStringLiteral("frm到期提醒Manage")));
        list.show();
        auto* grid = list.findChild<QTableView*>(QStringLiteral("DG"));
        // Today's pickup is not due yet; a contract's row is no booking.
        grid->setCurrentIndex(grid->model()->index(3, 1));
        button(&list, "cmdNoShow")->click();
        grid->setCurrentIndex(grid->model()->index(0, 1));
        button(&list, "cmdNoShow")->click();
        QCOMPARE(prompts.texts(),
                 (QStringList{"该预约的取车时间还没到, 不能标记未到!", "请选择一条预约 (今日取车或预约未到) 的记录!"}));
        prompts.clear();
        prompts.answer(vbYes); // kept
        prompts.reply(QStringLiteral("250"));
        grid->setCurrentIndex(grid->model()->index(2, 1));
        button(&list, "cmdNoShow")->click();
        QCOMPARE(prompts.texts(),
                 QStringList{QStringLiteral("是否将该预约标记为未到?\n预约编号 Y-MISSED\n车辆 京A12345, 客户 %1\n"
                                            "取车 2008-05-01 10:00:00 至 2008-05-02 14:00:00\n"
                                            "已付定金 300 元: 是 = 没收定金, 否 = 退还定金, 取消 = 不标记。")
                                 .arg(o.wang)});
        QCOMPARE(prompts.inputs().size(), 1);
        QCOMPARE(prompts.inputs().first().prompt, QStringLiteral("没收定金金额 (元, 0 至 300):"));
        QCOMPARE(prompts.inputs().first().text, QStringLiteral("300"));
        QCOMPARE(stateOf(missed), reservation::noShow + QLatin1Char('/'));
        QCOMPARE(
            gCurrentDb()
                .OpenRecordset(QStringLiteral("select \"定金处理\", \"定金处理金额\" from \"预约信息\" where \"ID\"=?"),
                               {missed})
                .text(0, 0),
            QStringLiteral("没收"));
        QCOMPARE(list.view().rowCount(), 3);
    }

    void cancelled_data()
    {
        QTest::addColumn<bool>("fromTheList");
        QTest::newRow("删除 in the editor") << false;
        QTest::newRow("取消预约 in the list") << true;
    }
    void cancelled()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(bool, fromTheList);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        const qint64 id = booked(o);
        PromptScript prompts;
        prompts.answer(vbYes); // returned
        prompts.reply(QStringLiteral("300"));
        const QString asked = QStringLiteral("是否取消该预约?\n预约编号 2008050110000000\n车辆 京A12345, 客户 %1\n"
                                             "取车 2008-05-10 10:00:00 至 2008-05-12 10:00:00\n"
                                             "已付定金 300 元: 是 = 退还定金, 否 = 没收定金, 取消 = 不取消预约。")
                                  .arg(o.wang);
        if (fromTheList) {
            ListWindow list(*findListWindowEntry(QStringLiteral("frm预约信息Manage")));
            list.show();
            auto* grid = list.findChild<QTableView*>(QStringLiteral("DG"));
            grid->setCurrentIndex(grid->model()->index(0, 1));
            button(&list, "cmdCancelReservation")->click();
            QCOMPARE(prompts.texts(), QStringList{asked});
            // Cancelled once (the list read again shows it): a pickup is told so.
            grid->setCurrentIndex(grid->model()->index(0, 1));
            button(&list, "cmdPickUp")->click();
            QCOMPARE(prompts.last(), QStringLiteral("该预约的状态已是 已取消, 不能再操作!"));
        } else {
            auto w = openWindow<ReservationEditWindow>(condition(id));
            button(w.get(), "cmdDelData")->click();
            QCOMPARE(prompts.texts(), QStringList{asked});
            QVERIFY(!w->isVisible());
        }
        QCOMPARE(stateOf(id), reservation::cancelled + QLatin1Char('/'));
        QCOMPARE(gCurrentDb()
                     .OpenRecordset(QStringLiteral("select \"定金处理\" || ' ' || \"定金处理金额\" from \"预约信息\""))
                     .text(0, 0),
                 QStringLiteral("退还 300"));
    }
};

QTEST_MAIN(TestReservationWindows)
#include "tst_reservation_windows.moc"
