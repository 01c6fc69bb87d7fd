// What becomes of a booking, on every engine: booked, changed, cancelled, marked as a no-show,
// or picked up, where the contract and the booking's "已取车" are stored together or not at all;
// each action with its row in the action log.
#include "data/reservation_table.h"
#include "rental/core/reservation_actions.h"
#include "rental_fixture.h"
#include "support/test_database.h"

#include "common/utilities.h"

#include <QScopeGuard>
#include <QTest>

using namespace rental;
using namespace fixture;

namespace {

ReservationValues booking(const QString& number, const QString& plate, const QString& customer, int from, int to)
{
    ReservationValues b;
    b.number = number;
    b.plate = plate;
    b.customer = customer;
    b.mode = modes::daily;
    b.pickup = QDateTime(QDate(2030, 6, from), QTime(10, 0));
    b.plannedReturn = QDateTime(QDate(2030, 6, to), QTime(10, 0));
    b.advance = 500;
    return b;
}

QString stateOf(clsCurrentDb& db, qint64 id)
{
    const RecordSet rs =
        db.OpenRecordset(QStringLiteral("select \"预约状态\", \"合同ID\" from \"预约信息\" where \"ID\"=?"), {id});
    return rs.RecordCount() == 0 ? QStringLiteral("<no row>") : rs.text(0, 0) + QLatin1Char('/') + rs.text(0, 1);
}

QStringList logActions(clsCurrentDb& db)
{
    const RecordSet rs =
        db.OpenRecordset(QStringLiteral("select \"表名\" || ':' || \"操作\" from \"操作日志\" order by \"ID\""));
    QStringList out;
    for (int r = 0; r < rs.RecordCount(); ++r)
        out << rs.text(r, 0);
    return out;
}

ContractValues contractFrom(const ReservationValues& b, const QString& number)
{
    ContractValues c = sampleContract(number, b.plate, b.customer);
    c.start = b.pickup;
    c.plannedReturn = b.plannedReturn;
    return c;
}

} // namespace

class TestReservationActions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }

    void pickUp_data()
    {
        QTest::addColumn<QString>("carState");
        QTest::addColumn<bool>("picked");
        QTest::newRow("car ready") << status::vehicleAvailable << true;
        QTest::newRow("car in repair: contract refused") << status::vehicleRepair << false;
    }
    void pickUp()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, carState);
        QFETCH(bool, picked);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Office o = addOffice(db);
        const ReservationValues b = booking(QStringLiteral("Y1"), QStringLiteral("京A12345"), o.wang, 10, 14);
        qint64 id = 0;
        QVERIFY(bookReservation(db, b, &id).ok());
        db.ExeSql(QStringLiteral("update \"车辆信息\" set \"汽车状态\"=? where \"车牌号码\"=?"), {carState, b.plate});
        const QStringList logBefore = logActions(db);

        const ActionResult result = pickUpReservation(db, id, contractFrom(b, QStringLiteral("H1")));
        QCOMPARE(result.ok(), picked);
        const qint64 contract = contractId(db, QStringLiteral("H1"));
        if (picked) {
            QVERIFY(contract > 0);
            QCOMPARE(stateOf(db, id), reservation::pickedUp + QLatin1Char('/') + QString::number(contract));
            QCOMPARE(logActions(db),
                     (logBefore + QStringList{QStringLiteral("汽车租赁信息:租车"), QStringLiteral("预约信息:取车")}));
            // Picked up once only.
            QCOMPARE(pickUpReservation(db, id, contractFrom(b, QStringLiteral("H2"))).error,
                     ActionError::ContractNotOpen);
        } else {
            QCOMPARE(contract, -1);
            QCOMPARE(stateOf(db, id), reservation::booked + QLatin1Char('/'));
            QCOMPARE(logActions(db), logBefore);
        }
    }

    // The operator's messages before the database's own: they name what is in the way.
    void refusals()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Office o = addOffice(db);
        QVERIFY(bookReservation(db, booking(QStringLiteral("Y1"), QStringLiteral("京A12345"), o.wang, 10, 14)).ok());

        ActionResult twice =
            bookReservation(db, booking(QStringLiteral("Y2"), QStringLiteral("京A12345"), o.zhang, 12, 13));
        QCOMPARE(twice.error, ActionError::VehicleNotAvailable);
        QVERIFY2(twice.message.contains(QStringLiteral("Y1")) && twice.message.contains(o.wang),
                 qPrintable(twice.message));

        // Zhang cannot take the car over Wang's booking; Wang can take it for the booked days.
        ContractValues over =
            contractFrom(booking(QString(), QStringLiteral("京A12345"), o.zhang, 13, 15), QStringLiteral("H1"));
        const ActionResult refused = rentOut(db, over);
        QCOMPARE(refused.error, ActionError::VehicleNotAvailable);
        QVERIFY2(refused.message.contains(reservation::reservedMessage) &&
                     refused.message.contains(QStringLiteral("Y1")) && refused.message.contains(o.wang),
                 qPrintable(refused.message));
        QCOMPARE(contractCount(db), 0);

        const ActionResult backwards =
            bookReservation(db, booking(QStringLiteral("Y3"), QStringLiteral("京B45678"), o.zhang, 14, 12));
        QVERIFY(!backwards.ok());
        QCOMPARE(db.OpenRecordset(QStringLiteral("select \"ID\" from \"预约信息\"")).RecordCount(), 1);
    }

    // What became of the advance of 500: returned or kept, in whole or in part, kept with the
    // booking and logged; none chosen, or more than was paid, is refused and changes nothing.
    void cancelAndNoShow_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("fate"); // empty: none given
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("done");
        QTest::newRow("cancelled, returned") << true << kAdvanceReturned << 500.0 << true;
        QTest::newRow("cancelled, part kept") << true << kAdvanceKept << 200.0 << true;
        QTest::newRow("no-show, kept") << false << kAdvanceKept << 500.0 << true;
        QTest::newRow("no-show, returned") << false << kAdvanceReturned << 500.0 << true;
        QTest::newRow("cancelled, no fate") << true << QString() << 0.0 << false;
        QTest::newRow("no-show, more than paid") << false << kAdvanceKept << 500.5 << false;
        QTest::newRow("cancelled, another word") << true << QStringLiteral("转为租金") << 500.0 << false;
    }
    void cancelAndNoShow()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(bool, cancel);
        QFETCH(QString, fate);
        QFETCH(double, amount);
        QFETCH(bool, done);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Office o = addOffice(db);
        setClock([] { return QDateTime(QDate(2030, 6, 1), QTime(9, 30)); });
        const auto unfix = qScopeGuard([] { setClock({}); });
        qint64 id = 0;
        QVERIFY(
            bookReservation(db, booking(QStringLiteral("Y1"), QStringLiteral("京A12345"), o.wang, 10, 14), &id).ok());
        ReservationValues changed = booking(QStringLiteral("Y1"), QStringLiteral("京A12345"), o.wang, 10, 15);
        QVERIFY(saveReservation(db, id, changed).ok());

        const std::optional<AdvanceFate> given =
            fate.isEmpty() ? std::nullopt : std::optional<AdvanceFate>(AdvanceFate{fate, amount});
        const ActionResult result = cancel ? cancelReservation(db, id, given) : markNoShow(db, id, given);
        QCOMPARE(result.ok(), done);
        const QString kept = db.OpenRecordset(QStringLiteral("select COALESCE(\"定金处理\",'') || '|' || "
                                                             "COALESCE(CAST(\"定金处理金额\" AS VARCHAR),'') || '|' || "
                                                             "COALESCE(\"定金处理人\",'') from \"预约信息\""))
                                 .text(0, 0);
        const QDateTime at =
            db.OpenRecordset(QStringLiteral("select \"定金处理时间\" from \"预约信息\"")).dateTime(0, 0);
        if (!done) {
            QVERIFY(!result.message.isEmpty());
            QCOMPARE(stateOf(db, id), reservation::booked + QLatin1Char('/'));
            QCOMPARE(kept, QStringLiteral("||"));
            QCOMPARE(logActions(db).size(), 2);
            return;
        }
        QCOMPARE(stateOf(db, id), (cancel ? reservation::cancelled : reservation::noShow) + QLatin1Char('/'));
        QCOMPARE(kept, QStringLiteral("%1|%2|%3").arg(fate, plainNumber(amount), gUserName));
        QCOMPARE(at, QDateTime(QDate(2030, 6, 1), QTime(9, 30)));
        QCOMPARE(logActions(db), (QStringList{QStringLiteral("预约信息:添加"), QStringLiteral("预约信息:保存"),
                                              QStringLiteral("预约信息:") + (cancel ? kLogCancelled : kLogNoShow)}));
        const QString logged =
            db.OpenRecordset(QStringLiteral("select \"修改内容\" from \"操作日志\" order by \"ID\" desc")).text(0, 0);
        QVERIFY2(logged.contains(QStringLiteral("定金处理")) && logged.contains(fate), qPrintable(logged));
        // Neither a second time, nor saved; the car is free again for those days.
        QCOMPARE(cancelReservation(db, id, given).error, ActionError::ContractNotOpen);
        QCOMPARE(saveReservation(db, id, changed).error, ActionError::ContractNotOpen);
        QVERIFY(bookReservation(db, booking(QStringLiteral("Y2"), QStringLiteral("京A12345"), o.zhang, 11, 12)).ok());
    }

    // The booking editor's refusals and question before the database's: a start gone by more
    // than a few minutes, a car still out past its planned return, a car in repair.
    void bookingRefused_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("says");
        QTest::newRow("starts a few minutes ago") << "just-now" << int(ActionError::None) << QString();
        QTest::newRow("starts an hour ago") << "past" << int(ActionError::PeriodPast) << QStringLiteral("已经过去");
        QTest::newRow("car late") << "late" << int(ActionError::VehicleNotAvailable) << QStringLiteral("H-LATE");
        QTest::newRow("car in repair") << "repair" << int(ActionError::VehicleInRepair) << QStringLiteral("维修");
        QTest::newRow("car in repair, accepted") << "repair-accepted" << int(ActionError::None) << QString();
    }
    void bookingRefused()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, what);
        QFETCH(int, error);
        QFETCH(QString, says);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Office o = addOffice(db);
        const QDateTime now = QDateTime::currentDateTime().addMSecs(-QTime::currentTime().msec());
        ReservationValues b = booking(QStringLiteral("Y1"), QStringLiteral("京A12345"), o.wang, 10, 14);
        b.pickup = now.addDays(1);
        b.plannedReturn = now.addDays(3);
        if (what == QLatin1String("just-now"))
            b.pickup = now.addSecs(-120);
        if (what == QLatin1String("past"))
            b.pickup = now.addSecs(-3600);
        if (what == QLatin1String("late")) {
            ContractValues late = sampleContract(QStringLiteral("H-LATE"), b.plate, o.zhang);
            late.start = now.addDays(-3);
            late.plannedReturn = now.addSecs(-5 * 3600);
            QVERIFY(rentOut(db, late).ok());
        }
        if (what.startsWith(QLatin1String("repair")))
            db.ExeSql(QStringLiteral("update \"车辆信息\" set \"汽车状态\"=? where \"车牌号码\"=?"),
                      {status::vehicleRepair, b.plate});
        b.repairAccepted = what == QLatin1String("repair-accepted");
        const ActionResult result = bookReservation(db, b);
        QCOMPARE(int(result.error), error);
        QVERIFY2(result.message.contains(says), qPrintable(result.message));
        const int stored =
            static_cast<int>(db.OpenRecordset(QStringLiteral("select count(*) from \"预约信息\"")).number(0, 0));
        QCOMPARE(stored, result.ok() ? 1 : 0);
    }

    // A pickup ahead of the booked time: the contract runs from the moment it is stored.
    void pickUpEarly()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Office o = addOffice(db);
        const ReservationValues b = booking(QStringLiteral("Y1"), QStringLiteral("京A12345"), o.wang, 10, 14);
        qint64 id = 0;
        setClock([] { return QDateTime(QDate(2030, 6, 1), QTime(9, 0)); });
        const auto unfix = qScopeGuard([] { setClock({}); });
        QVERIFY(bookReservation(db, b, &id).ok());
        setClock([] { return QDateTime(QDate(2030, 6, 3), QTime(21, 23, 5)); });
        ContractValues c = contractFrom(b, QString());
        QVERIFY(pickUpReservation(db, id, c, QDateTime(QDate(2030, 6, 3), QTime(21, 23, 5))).ok());
        const RecordSet rs = db.OpenRecordset(
            QStringLiteral("select \"租车时间\",\"还车时间\" from \"汽车租赁信息\" where \"合同编号\"=?"), {c.number});
        QCOMPARE(rs.dateTime(0, 0), QDateTime(QDate(2030, 6, 3), QTime(21, 23, 5)));
        QCOMPARE(rs.dateTime(0, 1), b.plannedReturn);
        // While it is out, nobody else books it before the booked start.
        ActionResult over =
            bookReservation(db, booking(QStringLiteral("Y2"), QStringLiteral("京A12345"), o.zhang, 4, 7));
        QCOMPARE(over.error, ActionError::VehicleNotAvailable);
    }
};

QTEST_GUILESS_MAIN(TestReservationActions)
#include "tst_reservation_actions.moc"
