// A chain of branches on every engine: a car goes out only at the branch where it is and not
// on its way to another, a booking starts where the car will be, a ban holds at every branch;
// the database itself refuses what the actions refuse, for a statement typed by hand.
#include "chain_fixture.h"
#include "data/contract_terms_table.h"
#include "rental/core/reservation_actions.h"
#include "rental/core/transfer_actions.h"
#include "support/test_database.h"

#include <QTest>

using namespace rental;
using namespace fixture;
using namespace chain;

namespace {

const QString kCar = QStringLiteral("京A12345"); // at 总店

ReservationValues booking(const QString& number, const QString& customer, int from, int to)
{
    ReservationValues b;
    b.number = number;
    b.plate = kCar;
    b.customer = customer;
    b.mode = modes::daily;
    b.pickup = QDateTime(QDate(2030, 6, from), QTime(10, 0));
    b.plannedReturn = QDateTime(QDate(2030, 6, to), QTime(10, 0));
    return b;
}

// 京A12345 on its way from 总店 to `to`, expected on 2030-06-05 10:00, arrived when told.
qint64 sendCar(clsCurrentDb& db, qint64 to, bool arrived = false)
{
    qint64 id = 0;
    const ActionResult r = transferOut(
        db, {vehicleId(db, kCar), std::nullopt, to, QDateTime(), QDateTime(QDate(2030, 6, 5), QTime(10, 0))}, &id);
    if (!r.ok())
        qFatal("transfer refused: %s", qPrintable(r.message));
    if (arrived && !transferArrive(db, id).ok())
        qFatal("arrival refused");
    return id;
}

} // namespace

class TestChainRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }

    void rentOutAtBranch_data()
    {
        QTest::addColumn<QString>("counter"); // the workstation's branch
        QTest::addColumn<QString>("moved");   // "", "transit" (to 东站店), "arrived" (at 东站店)
        QTest::addColumn<QString>("back");    // the agreed return branch; "" for the same
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("said");
        QTest::newRow("at its branch") << "总店"
                                       << ""
                                       << "" << int(ActionError::None) << "";
        QTest::newRow("one-way with a fee") << "总店"
                                            << ""
                                            << "机场店" << int(ActionError::None) << "";
        QTest::newRow("at another branch")
            << "东站店"
            << ""
            << "" << int(ActionError::WrongBranch) << "该车现在在 总店, 不在 东站店, 不能在此出租!";
        QTest::newRow("on its way, at the destination")
            << "东站店"
            << "transit"
            << "" << int(ActionError::InTransit) << "该车正在从 总店 调往 东站店 的途中";
        QTest::newRow("on its way, where it left") << "总店"
                                                   << "transit"
                                                   << "" << int(ActionError::InTransit) << "调往 东站店 的途中";
        QTest::newRow("arrived") << "东站店"
                                 << "arrived"
                                 << "" << int(ActionError::None) << "";
        QTest::newRow("arrived, at the old branch") << "总店"
                                                    << "arrived"
                                                    << "" << int(ActionError::WrongBranch) << "该车现在在 东站店";
        QTest::newRow("one-way without a fee")
            << "东站店"
            << "arrived"
            << "机场店" << int(ActionError::NoBranch) << "没有设定从 东站店 到 机场店 的异地还车费";
        QTest::newRow("a branch the database does not have")
            << "南站店"
            << ""
            << "" << int(ActionError::NoBranch) << "本工作站设定的网点 \"南站店\" 在数据库中不存在";
    }
    void rentOutAtBranch()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, counter);
        QFETCH(QString, moved);
        QFETCH(QString, back);
        QFETCH(int, error);
        QFETCH(QString, said);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Chain c = addChain(db);
        if (!moved.isEmpty())
            sendCar(db, c.east, moved == QLatin1String("arrived"));
        AtBranch at(counter);
        ContractValues v = sampleContract(QStringLiteral("B-1"), kCar, c.office.zhang);
        if (!back.isEmpty())
            v.returnBranch = branchIdNamed(db, back);
        const ActionResult r = rentOut(db, v);
        QCOMPARE(int(r.error), error);
        QVERIFY2(r.message.contains(said), qPrintable(r.message));
        QCOMPARE(contractCount(db), r.ok() ? 1 : 0);
        if (r.ok()) {
            const qint64 id = contractId(db, v.number);
            const QString kept = t.text(QStringLiteral("select t.\"取车网点ID\" || '/' || t.\"还车网点ID\" || '/' || "
                                                       "t.\"异地还车费\" from \"合同条款\" t where t.\"合同ID\" = ?"),
                                        {id});
            const qint64 pickup = *branchIdNamed(db, counter);
            const qint64 agreed = back.isEmpty() ? pickup : *branchIdNamed(db, back);
            QCOMPARE(kept, QStringLiteral("%1/%2/%3").arg(pickup).arg(agreed).arg(back.isEmpty() ? 0 : 200));
        }
    }

    // Where the car will be at the pick-up: where it is, or where a transfer brings it in time.
    void bookingAtBranch_data()
    {
        QTest::addColumn<QString>(
            "car"); // "", "transit" (to 东站店 by 06-05), "one-way" (out, back at 东站店 by 06-04)
        QTest::addColumn<QString>("pickupAt");
        QTest::addColumn<int>("day");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("where it is") << ""
                                     << "总店" << 10 << true;
        QTest::newRow("where it is not") << ""
                                         << "东站店" << 10 << false;
        QTest::newRow("where a transfer brings it in time") << "transit"
                                                            << "东站店" << 10 << true;
        QTest::newRow("before the transfer arrives") << "transit"
                                                     << "东站店" << 3 << false;
        QTest::newRow("where the transfer left") << "transit"
                                                 << "总店" << 10 << false;
        QTest::newRow("where a one-way contract brings it") << "one-way"
                                                            << "东站店" << 10 << true;
        QTest::newRow("where the one-way contract took it from") << "one-way"
                                                                 << "总店" << 10 << false;
    }
    void bookingAtBranch()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, car);
        QFETCH(QString, pickupAt);
        QFETCH(int, day);
        QFETCH(bool, accepted);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Chain c = addChain(db);
        AtBranch at(QStringLiteral("总店"));
        if (car == QLatin1String("transit"))
            sendCar(db, c.east);
        if (car == QLatin1String("one-way")) {
            ContractValues v = sampleContract(QStringLiteral("B-1"), kCar, c.office.zhang);
            v.start = QDateTime(QDate(2030, 6, 1), QTime(10, 0));
            v.plannedReturn = QDateTime(QDate(2030, 6, 4), QTime(10, 0));
            v.returnBranch = c.east;
            QVERIFY(rentOut(db, v).ok());
        }
        ReservationValues b = booking(QStringLiteral("Y1"), c.office.wang, day, day + 2);
        b.pickupBranch = branchIdNamed(db, pickupAt);
        const ActionResult r = bookReservation(db, b);
        QVERIFY2(r.ok() == accepted, qPrintable(r.message));
        if (!accepted)
            QCOMPARE(int(r.error), int(ActionError::WrongBranch));
        // The database refuses it as well, typed by hand.
        const QString typed = refusal([&] {
            db.ExeSql(
                QStringLiteral("insert into \"预约信息\" (\"预约编号\",\"车牌ID\",\"客户ID\",\"取车时间\",\"还车时间\","
                               "\"取车网点ID\") values ('Y2', ?, ?, ?, ?, ?)"),
                {kCar, c.office.wang, b.pickup.addDays(10), b.plannedReturn.addDays(10), *b.pickupBranch});
        });
        if (day == 10)
            QCOMPARE(typed.contains(QStringLiteral("该车在取车时间不在所选的取车网点")), !accepted);
    }

    // A customer banned at one branch is banned at every one.
    void banAcrossBranches_data()
    {
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("plate");
        QTest::newRow("at the branch that banned") << "总店" << kCar;
        QTest::newRow("at another branch") << "东站店"
                                           << "京B45678";
    }
    void banAcrossBranches()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, counter);
        QFETCH(QString, plate);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Chain c = addChain(db);
        {
            AtBranch banning(QStringLiteral("总店"));
            db.ExeSql(QStringLiteral("insert into \"客户资质\" (\"客户ID\",\"禁止租车\",\"禁止原因\") values (?, '是', "
                                     "'拖欠租金')"),
                      {*customerKeyOf(c.office.zhang)});
        }
        AtBranch at(counter);
        const ActionResult r = rentOut(db, sampleContract(QStringLiteral("B-1"), plate, c.office.zhang));
        QCOMPARE(int(r.error), int(ActionError::NotFit));
        QVERIFY2(r.message.contains(QStringLiteral("禁止租车")), qPrintable(r.message));
        // Typed by hand on another workstation, the database refuses it too.
        std::unique_ptr<clsCurrentDb> other = t.connect();
        const QString typed = refusal([&] {
            other->ExeSql(
                QStringLiteral("insert into \"汽车租赁信息\" (\"合同编号\",\"车牌ID\",\"客户ID\",\"租赁模式\","
                               "\"租车时间\",\"还车时间\",\"合同状态\") values ('B-2', ?, ?, ?, ?, ?, '出租')"),
                {plate, c.office.zhang, modes::daily, QDateTime(QDate(2008, 5, 2), QTime(10, 0)),
                 QDateTime(QDate(2008, 5, 5), QTime(10, 0))});
        });
        QVERIFY2(typed.contains(QStringLiteral("禁止租车")), qPrintable(typed));
        QCOMPARE(contractCount(db), 0);
    }

    // Statements typed by hand meet the same rules.
    void databaseRefuses_data()
    {
        // %h, %e: 总店's and 东站店's IDs; %v: 京A12345's ID; %k: its open contract's, without terms.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("said");
        QTest::newRow("terms naming another pick-up branch")
            << "insert into \"合同条款\" (\"合同ID\", \"取车网点ID\") values (%k, %e)"
            << "该车不在取车网点";
        QTest::newRow("a branch that does not exist")
            << "insert into \"合同条款\" (\"合同ID\", \"还车网点ID\") values (%k, 999)"
            << "没有这个网点";
        QTest::newRow("an actual return on an open contract")
            << "insert into \"合同条款\" (\"合同ID\", \"实际还车网点ID\") values (%k, %h)"
            << "合同还没有结算";
        QTest::newRow("a car moved by hand while out")
            << "update \"车辆网点\" set \"当前网点ID\" = %e where \"车辆ID\" = %v"
            << "不能更改所在网点";
        QTest::newRow("a transfer of a car that is out")
            << "insert into \"调车记录\" (\"车辆ID\",\"调出网点ID\",\"调入网点ID\",\"出发时间\") values (%v, %h, %e, "
               "'2030-06-01 10:00:00')"
            << "该车已租出未还";
        QTest::newRow("a transfer under way of a car elsewhere")
            << "insert into \"调车记录\" (\"车辆ID\",\"调出网点ID\",\"调入网点ID\",\"出发时间\") values (%v, %e, %h, "
               "'2030-06-01 10:00:00')"
            << "该车不在调出网点";
        QTest::newRow("a branch still used") << "delete from \"网点信息\" where \"ID\" = %e"
                                             << "不能删除";
        QTest::newRow("the name of another branch") << "update \"网点信息\" set \"网点名称\" = '总店' where \"ID\" = %e"
                                                    << "";
        QTest::newRow("an empty name") << "update \"网点信息\" set \"网点名称\" = ' ' where \"ID\" = %e"
                                       << "";
    }
    void databaseRefuses()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, sql);
        QFETCH(QString, said);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Chain c = addChain(db);
        AtBranch at(QStringLiteral("总店"));
        QVERIFY(rentOut(db, sampleContract(QStringLiteral("B-1"), kCar, c.office.zhang)).ok());
        const qint64 contract = contractId(db, QStringLiteral("B-1"));
        db.ExeSql(QStringLiteral("delete from \"合同条款\" where \"合同ID\" = ?"), {contract});
        sql.replace(QLatin1String("%k"), QString::number(contract))
            .replace(QLatin1String("%h"), QString::number(c.head))
            .replace(QLatin1String("%e"), QString::number(c.east))
            .replace(QLatin1String("%v"), QString::number(vehicleId(db, kCar)));
        const QString refused = refusal([&] { db.ExeSql(sql); });
        QVERIFY2(!refused.isEmpty(), qPrintable(sql));
        QVERIFY2(refused.contains(said), qPrintable(refused));
        QCOMPARE(branchName(db, kCar), QStringLiteral("总店"));
    }
};

QTEST_GUILESS_MAIN(TestChainRules)
#include "tst_chain_rules.moc"
