// Storing contracts on every engine: one vehicle per open contract, one settlement per
// contract, and each action whole or not at all, also when a second workstation (a second
// connection) got there first.
#include "rental/core/contract_actions.h"
#include "rental/core/fee_lookup.h"
#include "rental_fixture.h"
#include "support/test_database.h"

#include <QTest>

using namespace rental;
using namespace fixture;

namespace {

QString text(clsCurrentDb& db, qint64 id, const char* column)
{
    const RecordSet rs = db.OpenRecordset(
        QStringLiteral("select \"%1\" from \"汽车租赁信息\" where \"ID\"=?").arg(QString::fromUtf8(column)), {id});
    return rs.RecordCount() == 0 ? QStringLiteral("<no row>") : rs.text(0, 0);
}

} // namespace

class TestContractActions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void rentingOut()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Office o = addOffice(db);
        ContractValues c = sampleContract(QStringLiteral("2008050210000050"), QStringLiteral("京A12345"), o.zhang);
        c.received = 6000.5;
        QVERIFY(rentOut(db, c).ok());

        const qint64 id = contractId(db, c.number);
        QVERIFY(id > 0);
        QCOMPARE(text(db, id, "合同状态"), QStringLiteral("出租"));
        QCOMPARE(text(db, id, "车牌ID"), QStringLiteral("京A12345"));
        QCOMPARE(text(db, id, "客户ID"), o.zhang);
        QCOMPARE(text(db, id, "租车时间"), QStringLiteral("2008-05-02 10:00:00"));
        QCOMPARE(text(db, id, "还车时间"), QStringLiteral("2008-05-05 10:00:00"));
        QCOMPARE(text(db, id, "租车费用"), QStringLiteral("810"));
        QCOMPARE(text(db, id, "实收押金费用"), QStringLiteral("6000.5"));
        // The charges read as 0 at the return; no return date yet.
        for (const char* charge : {"加油费", "罚单", "维修费用", "超时时间", "其它费用"})
            QCOMPARE(text(db, id, charge), QStringLiteral("0"));
        QCOMPARE(text(db, id, "归还日期"), QString());
        QCOMPARE(vehicleState(db, QStringLiteral("京A12345")), QStringLiteral("使用中"));
    }

    // Another workstation rents the same vehicle a moment later: refused, nothing stored.
    void rentOutRefused()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Office o = addOffice(db);
        QVERIFY(rentOut(db, sampleContract(QStringLiteral("n1"), QStringLiteral("京A12345"), o.zhang)).ok());

        std::unique_ptr<clsCurrentDb> other = t.connect();
        ActionResult r = rentOut(*other, sampleContract(QStringLiteral("n2"), QStringLiteral("京A12345"), o.wang));
        QCOMPARE(int(r.error), int(ActionError::VehicleNotAvailable));
        QCOMPARE(r.message, QStringLiteral("该车刚刚已被租出, 请选择其它车辆!"));

        r = rentOut(*other, sampleContract(QStringLiteral("n3"), QStringLiteral("京C11223"), o.wang));
        QCOMPARE(int(r.error), int(ActionError::VehicleNotAvailable));
        QCOMPARE(r.message, QStringLiteral("该车当前状态为 维修, 不能出租! 请选择其它车辆!"));

        r = rentOut(*other, sampleContract(QStringLiteral("n4"), QStringLiteral("京A1234"), o.wang));
        QCOMPARE(int(r.error), int(ActionError::VehicleUnknown));
        QCOMPARE(r.message, QStringLiteral("没有车牌号码为 京A1234 的车辆!"));

        r = rentOut(*other, sampleContract(QStringLiteral("n1"), QStringLiteral("京B45678"), o.wang));
        QCOMPARE(int(r.error), int(ActionError::NumberTaken));
        QCOMPARE(vehicleState(*other, QStringLiteral("京B45678")), QStringLiteral("正常"));

        QCOMPARE(contractCount(*other), 1);
        QCOMPARE(text(*other, contractId(*other, QStringLiteral("n1")), "客户ID"), o.zhang);
        QCOMPARE(vehicleState(*other, QStringLiteral("京C11223")), QStringLiteral("维修"));
    }

    // A contract that the database refuses leaves the vehicle as it was.
    void rentOutIsOneTransaction()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Office o = addOffice(db);
        ContractValues c = sampleContract(QStringLiteral("n1"), QStringLiteral("京A12345"), o.zhang);
        c.start = QDateTime(); // no date: the database refuses the row
        const ActionResult r = rentOut(db, c);
        QCOMPARE(int(r.error), int(ActionError::Database));
        QVERIFY(r.message.startsWith(QStringLiteral("数据库操作失败: ")));
        QCOMPARE(vehicleState(db, QStringLiteral("京A12345")), QStringLiteral("正常"));
        QCOMPARE(contractCount(db), 0);
    }

    void settle()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Office o = addOffice(db);
        const ContractValues c = sampleContract(QStringLiteral("n1"), QStringLiteral("京A12345"), o.zhang);
        QVERIFY(rentOut(db, c).ok());
        const qint64 id = contractId(db, c.number);

        QVERIFY(settleContract(db, id, sampleSettlement(c, 1000.5)).ok());
        QCOMPARE(text(db, id, "合同状态"), QStringLiteral("归还"));
        QCOMPARE(text(db, id, "实际租车费用"), QStringLiteral("1000.5"));
        QCOMPARE(text(db, id, "归还日期"), QStringLiteral("2008-05-05 11:00:00"));
        QCOMPARE(text(db, id, "加油费"), QStringLiteral("150.5"));
        QCOMPARE(text(db, id, "超时时间"), QStringLiteral("1"));
        QCOMPARE(text(db, id, "备注"), QStringLiteral("油箱未满"));
        // What was paid and the rent-out rent stay as stored.
        QCOMPARE(text(db, id, "实收押金费用"), QStringLiteral("5810"));
        QCOMPARE(text(db, id, "租车费用"), QStringLiteral("810"));
        QCOMPARE(text(db, id, "合同编号"), QStringLiteral("n1"));
        QCOMPARE(vehicleState(db, QStringLiteral("京A12345")), QStringLiteral("正常"));

        // A second workstation settles the same contract again: refused, nothing changed.
        std::unique_ptr<clsCurrentDb> other = t.connect();
        const ActionResult again = settleContract(*other, id, sampleSettlement(c, 99));
        QCOMPARE(int(again.error), int(ActionError::ContractNotOpen));
        QCOMPARE(again.message, QStringLiteral("该合同已经还车, 不能重复结算!"));
        QCOMPARE(text(*other, id, "实际租车费用"), QStringLiteral("1000.5"));

        // Once the vehicle is out again, a late second settlement must not free it.
        QVERIFY(rentOut(db, sampleContractAfter(QStringLiteral("n2"), QStringLiteral("京A12345"), o.wang,
                                                sampleSettlement(c, 0).returnDate))
                    .ok());
        QCOMPARE(int(settleContract(*other, id, sampleSettlement(c, 99)).error), int(ActionError::ContractNotOpen));
        QCOMPARE(vehicleState(db, QStringLiteral("京A12345")), QStringLiteral("使用中"));

        QCOMPARE(int(settleContract(db, id + 1000, sampleSettlement(c, 1)).error), int(ActionError::ContractNotFound));
    }

    void deletingContract()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Office o = addOffice(db);
        const ContractValues c = sampleContract(QStringLiteral("n1"), QStringLiteral("京A12345"), o.zhang);
        QVERIFY(rentOut(db, c).ok());
        const qint64 open = contractId(db, c.number);
        QVERIFY(deleteContract(db, open).ok());
        QCOMPARE(contractCount(db), 0);
        QCOMPARE(vehicleState(db, QStringLiteral("京A12345")), QStringLiteral("正常"));
        QCOMPARE(int(deleteContract(db, open).error), int(ActionError::ContractNotFound));

        // A settled contract's vehicle is out again on another contract: deleting the old
        // contract leaves it out.
        QVERIFY(rentOut(db, c).ok());
        const qint64 settled = contractId(db, c.number);
        QVERIFY(settleContract(db, settled, sampleSettlement(c, 810)).ok());
        QVERIFY(rentOut(db, sampleContractAfter(QStringLiteral("n2"), QStringLiteral("京A12345"), o.wang,
                                                sampleSettlement(c, 0).returnDate))
                    .ok());
        QVERIFY(deleteContract(db, settled).ok());
        QCOMPARE(contractCount(db), 1);
        QCOMPARE(vehicleState(db, QStringLiteral("京A12345")), QStringLiteral("使用中"));
    }

    void savingContract()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Office o = addOffice(db);
        ContractValues c = sampleContract(QStringLiteral("n1"), QStringLiteral("京A12345"), o.zhang);
        QVERIFY(rentOut(db, c).ok());
        const qint64 id = contractId(db, c.number);

        // Same vehicle: the fields are written back.
        c.customer = o.wang;
        c.plannedReturn = c.plannedReturn.addDays(2);
        c.rent = 1300;
        c.received = 6300;
        c.papers = status::papersIncomplete;
        QVERIFY(saveContract(db, id, c).ok());
        QCOMPARE(text(db, id, "客户ID"), o.wang);
        QCOMPARE(text(db, id, "还车时间"), QStringLiteral("2008-05-07 10:00:00"));
        QCOMPARE(text(db, id, "租车费用"), QStringLiteral("1300"));
        QCOMPARE(text(db, id, "实收押金费用"), QStringLiteral("6300"));
        QCOMPARE(text(db, id, "证件是否齐全"), QStringLiteral("否"));
        QCOMPARE(text(db, id, "合同状态"), QStringLiteral("出租"));

        // Another vehicle: the new one goes out, the former one comes back.
        c.plate = QStringLiteral("京B45678");
        QVERIFY(saveContract(db, id, c).ok());
        QCOMPARE(text(db, id, "车牌ID"), QStringLiteral("京B45678"));
        QCOMPARE(vehicleState(db, QStringLiteral("京B45678")), QStringLiteral("使用中"));
        QCOMPARE(vehicleState(db, QStringLiteral("京A12345")), QStringLiteral("正常"));

        // A vehicle that is not free: refused, nothing changed.
        c.plate = QStringLiteral("京C11223");
        c.rent = 1;
        const ActionResult refused = saveContract(db, id, c);
        QCOMPARE(int(refused.error), int(ActionError::VehicleNotAvailable));
        QCOMPARE(text(db, id, "车牌ID"), QStringLiteral("京B45678"));
        QCOMPARE(text(db, id, "租车费用"), QStringLiteral("1300"));
        QCOMPARE(vehicleState(db, QStringLiteral("京B45678")), QStringLiteral("使用中"));
        QCOMPARE(vehicleState(db, QStringLiteral("京C11223")), QStringLiteral("维修"));

        // A contract settled meanwhile on another workstation is not written over.
        c.plate = QStringLiteral("京B45678");
        std::unique_ptr<clsCurrentDb> other = t.connect();
        QVERIFY(settleContract(*other, id, sampleSettlement(c, 2000)).ok());
        const ActionResult late = saveContract(db, id, c);
        QCOMPARE(int(late.error), int(ActionError::ContractNotOpen));
        QCOMPARE(late.message, QStringLiteral("该合同已经还车, 无法保存!"));
        QCOMPARE(text(db, id, "合同状态"), QStringLiteral("归还"));
        QCOMPARE(text(db, id, "租车费用"), QStringLiteral("1300"));
    }

    // The lookups of the rent computation against real tables, on every engine.
    void databaseLookup()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Office o = addOffice(db);
        addVehicle(db, QStringLiteral("京N00000"), status::vehicleAvailable, 3000.0, QVariant());
        // A member type without a discount (the database keeps every customer on a type that exists).
        addMemberType(db, QStringLiteral("无此类型"), QVariant());
        const QString noRate = addCustomer(db, QStringLiteral("李娜"), QStringLiteral("1"), QStringLiteral("无此类型"));

        DbFeeLookup shared;
        const QString plate = QStringLiteral("京A12345");
        QCOMPARE(shared.deposit(plate)->toDouble(), 5000.0);
        QCOMPARE(shared.rate(plate, RentalMode::Daily)->toDouble(), 260.0);
        QCOMPARE(shared.rate(plate, RentalMode::Weekly)->toDouble(), 1500.0);
        QCOMPARE(shared.rate(plate, RentalMode::Monthly)->toDouble(), 5200.0);
        QVERIFY(!shared.rate(plate, RentalMode::Unknown).has_value());
        QCOMPARE(shared.weekendRate(plate)->toDouble(), 320.0);
        QCOMPARE(shared.overtimeRate(plate)->toDouble(), 40.0);
        QCOMPARE(shared.memberType(o.zhang)->toString(), QStringLiteral("金卡会员"));
        QCOMPARE(shared.discountRate(o.zhang)->toDouble(), 0.9);
        // No row, and a row with a null value.
        QVERIFY(!shared.deposit(QStringLiteral("京A1234")).has_value());
        QVERIFY(!shared.discountRate(QStringLiteral("张伟")).has_value());
        QVERIFY(!shared.rate(QStringLiteral("京N00000"), RentalMode::Daily)->isValid());
        QVERIFY(!shared.discountRate(noRate)->isValid());
        // A text with a quote is only a value.
        QVERIFY(!shared.deposit(QStringLiteral("x' or '1'='1")).has_value());

        std::unique_ptr<clsCurrentDb> other = t.connect();
        DbFeeLookup own(*other);
        QCOMPARE(own.deposit(plate)->toDouble(), 5000.0);
        QCOMPARE(own.discountRate(o.wang)->toDouble(), 1.0);
    }
};

QTEST_MAIN(TestContractActions)
#include "tst_contract_actions.moc"
