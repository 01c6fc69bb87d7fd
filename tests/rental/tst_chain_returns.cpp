// Returns across a chain on every engine: a one-way return adds the fee agreed at signing, a
// return at a branch other than the agreed one is priced by the fee table (0 and said so when it
// has no fee for the pair), the settlement names it and counts it in the actual fee, and the
// car is then at the branch where it came back.
#include "chain_fixture.h"
#include "data/contract_terms_table.h"
#include "rental/core/fee_lookup.h"
#include "rental/core/one_way_fee.h"
#include "rental/core/settlement.h"
#include "support/test_database.h"

#include <QTest>

using namespace rental;
using namespace fixture;
using namespace chain;

namespace {

// The settlement of c returned at `where`, priced as the return window prices it.
SettlementValues settlementAt(clsCurrentDb& db, qint64 id, const ContractValues& c, qint64 where,
                              SettlementResult& computed)
{
    const std::optional<OneWayCharge> oneWay = oneWayCharge(db, id, where);
    if (!oneWay)
        qFatal("no charge");
    SettlementInput input;
    input.fee = {c.plate, c.customer, c.mode, c.start, c.plannedReturn};
    input.received = c.received;
    input.oneWayFee = oneWay->fee;
    input.oneWayLine = oneWay->line;
    DbFeeLookup today(db);
    const ContractTerms kept = *readContractTerms(db, id);
    KeptTermsLookup agreed(kept, c.plate, c.customer, today);
    computed = computeSettlement(input, agreed);
    SettlementValues s = sampleSettlement(c, computed.actualFee);
    s.returnDate = c.plannedReturn;
    s.fuel = 0;
    s.overtimeHours = 0;
    s.returnBranch = where;
    s.oneWayFee = oneWay->fee;
    return s;
}

} // namespace

class TestChainReturns : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }

    // The fee table rises by 50 after every rent-out: the agreed pair keeps the fee signed for.
    void oneWayReturn_data()
    {
        QTest::addColumn<QString>("car");
        QTest::addColumn<QString>("pickup");
        QTest::addColumn<QString>("agreed");
        QTest::addColumn<QString>("actual");
        QTest::addColumn<double>("fee");
        QTest::addColumn<QString>("line");
        QTest::newRow("back where it went out") << "京A12345"
                                                << "总店"
                                                << "总店"
                                                << "总店" << 0.0 << "";
        QTest::newRow("one-way, as agreed") << "京A12345"
                                            << "总店"
                                            << "东站店"
                                            << "东站店" << 100.0 << "异地还车费 (总店 → 东站店, 签约约定) 100";
        QTest::newRow("agreed one-way, back where it went out") << "京A12345"
                                                                << "总店"
                                                                << "东站店"
                                                                << "总店" << 0.0 << "";
        QTest::newRow("elsewhere, priced by the table")
            << "京A12345"
            << "总店"
            << "总店"
            << "东站店" << 150.0 << "在约定网点 总店 以外的 东站店 还车, 异地还车费 (总店 → 东站店, 按费用表) 150";
        QTest::newRow("agreed one-way, elsewhere") << "京A12345"
                                                   << "总店"
                                                   << "东站店"
                                                   << "机场店" << 250.0 << "在约定网点 东站店 以外的 机场店 还车";
        QTest::newRow("elsewhere, no fee for the pair")
            << "京B45678"
            << "东站店"
            << "东站店"
            << "机场店" << 0.0 << "异地还车费 (东站店 → 机场店) 费用表中未设定, 按 0 计";
    }
    void oneWayReturn()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, car);
        QFETCH(QString, pickup);
        QFETCH(QString, agreed);
        QFETCH(QString, actual);
        QFETCH(double, fee);
        QFETCH(QString, line);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Chain c = addChain(db);
        ContractValues v = sampleContract(QStringLiteral("R-1"), car, c.office.zhang);
        v.returnBranch = branchIdNamed(db, agreed);
        {
            AtBranch out(pickup);
            QVERIFY(rentOut(db, v).ok());
        }
        db.ExeSql(QStringLiteral("update \"异地还车费\" set \"费用\" = \"费用\" + 50"));
        const qint64 id = contractId(db, v.number);
        // Settled on another workstation, at the branch where the car came back.
        std::unique_ptr<clsCurrentDb> other = t.connect();
        AtBranch back(actual);
        SettlementResult computed;
        const SettlementValues s = settlementAt(*other, id, v, *branchIdNamed(db, actual), computed);
        QCOMPARE(computed.oneWayFee, fee);
        QCOMPARE(computed.actualFee, 810 + fee);
        QCOMPARE(computed.summary().contains(QStringLiteral("异地还车费")), !line.isEmpty());
        QVERIFY2(computed.summary().contains(line), qPrintable(computed.summary()));
        QVERIFY(settleContract(*other, id, s).ok());

        const ContractTerms kept = *readContractTerms(db, id);
        QCOMPARE(kept.actualReturnBranch.toLongLong(), *branchIdNamed(db, actual));
        QCOMPARE(kept.agreedReturnBranch.toLongLong(), *branchIdNamed(db, agreed));
        QCOMPARE(kept.oneWayFee.toDouble(), fee);
        QCOMPARE(t.scalar(QStringLiteral("select \"实际租车费用\" from \"汽车租赁信息\" where \"ID\" = ?"), {id}),
                 810 + fee);
        QCOMPARE(branchName(db, car), actual);
        QCOMPARE(vehicleState(db, car), QStringLiteral("正常"));
        // And it goes out there next.
        AtBranch next(actual);
        QVERIFY(rentOut(db, sampleContractAfter(QStringLiteral("R-2"), car, c.office.wang, v.plannedReturn)).ok());
    }

    // A settlement computed with another fee than the one the return costs is not stored.
    void settlementWithAnotherFee()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Chain c = addChain(db);
        AtBranch at(QStringLiteral("总店"));
        const ContractValues v = sampleContract(QStringLiteral("R-1"), QStringLiteral("京A12345"), c.office.zhang);
        QVERIFY(rentOut(db, v).ok());
        const qint64 id = contractId(db, v.number);
        SettlementResult computed;
        SettlementValues s = settlementAt(db, id, v, c.east, computed);
        QCOMPARE(s.oneWayFee, 100.0);
        s.oneWayFee = 0;
        const ActionResult r = settleContract(db, id, s);
        QCOMPARE(int(r.error), int(ActionError::FeeChanged));
        QVERIFY2(r.message.contains(QStringLiteral("在 东站店 还车的异地还车费为 100 元")), qPrintable(r.message));
        QCOMPARE(branchName(db, QStringLiteral("京A12345")), QStringLiteral("总店"));
        QCOMPARE(vehicleState(db, QStringLiteral("京A12345")), QStringLiteral("使用中"));
    }

    // The car is where its latest contract came back: the terms of an older one written again
    // move nothing.
    void olderReturnMovesNothing()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Chain c = addChain(db);
        AtBranch at(QStringLiteral("总店"));
        const ContractValues first = sampleContract(QStringLiteral("R-1"), QStringLiteral("京A12345"), c.office.zhang);
        QVERIFY(rentOut(db, first).ok());
        SettlementResult computed;
        QVERIFY(settleContract(db, contractId(db, first.number),
                               settlementAt(db, contractId(db, first.number), first, c.head, computed))
                    .ok());
        const ContractValues second =
            sampleContractAfter(QStringLiteral("R-2"), QStringLiteral("京A12345"), c.office.wang, first.plannedReturn);
        QVERIFY(rentOut(db, second).ok());
        QVERIFY(settleContract(db, contractId(db, second.number),
                               settlementAt(db, contractId(db, second.number), second, c.east, computed))
                    .ok());
        QCOMPARE(branchName(db, QStringLiteral("京A12345")), QStringLiteral("东站店"));
        db.ExeSql(QStringLiteral("update \"合同条款\" set \"实际还车网点ID\" = ? where \"合同ID\" = ?"),
                  {c.airport, contractId(db, first.number)});
        QCOMPARE(branchName(db, QStringLiteral("京A12345")), QStringLiteral("东站店"));
    }
};

QTEST_GUILESS_MAIN(TestChainReturns)
#include "tst_chain_returns.moc"
