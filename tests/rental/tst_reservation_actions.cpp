// What becomes of a booking, on every engine: booked, changed, cancelled, marked as a no-show,
// or picked up, where the contract and the booking's "已取车" are stored together or not at all;
// each action with its row in the action log.
#include "data/reservation_table.h"
#include "rental/core/reservation_actions.h"
#include "rental_fixture.h"
#include "support/test_database.h"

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

    void cancelAndNoShow_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancelled") << true;
        QTest::newRow("no-show") << false;
    }
    void cancelAndNoShow()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(bool, cancel);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Office o = addOffice(db);
        qint64 id = 0;
        QVERIFY(
            bookReservation(db, booking(QStringLiteral("Y1"), QStringLiteral("京A12345"), o.wang, 10, 14), &id).ok());
        ReservationValues changed = booking(QStringLiteral("Y1"), QStringLiteral("京A12345"), o.wang, 10, 15);
        QVERIFY(saveReservation(db, id, changed).ok());

        QVERIFY((cancel ? cancelReservation(db, id) : markNoShow(db, id)).ok());
        QCOMPARE(stateOf(db, id), (cancel ? reservation::cancelled : reservation::noShow) + QLatin1Char('/'));
        QCOMPARE(logActions(db), (QStringList{QStringLiteral("预约信息:添加"), QStringLiteral("预约信息:保存"),
                                              QStringLiteral("预约信息:") + (cancel ? kLogCancelled : kLogNoShow)}));
        // Neither a second time, nor saved; the car is free again for those days.
        QCOMPARE(cancelReservation(db, id).error, ActionError::ContractNotOpen);
        QCOMPARE(saveReservation(db, id, changed).error, ActionError::ContractNotOpen);
        QVERIFY(bookReservation(db, booking(QStringLiteral("Y2"), QStringLiteral("京A12345"), o.zhang, 11, 12)).ok());
    }
};

QTEST_GUILESS_MAIN(TestReservationActions)
#include "tst_reservation_actions.moc"
