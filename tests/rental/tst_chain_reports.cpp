// The demo chain on every engine: made through the counter's own actions, it passes the check,
// and each report's money of its branches adds up to the whole chain's, a one-way contract at
// the branch where it went out.
#include "chain_fixture.h"
#include "data/integrity_check.h"
#include "rental/core/demo_chain.h"
#include "rental/core/reports.h"
#include "support/test_database.h"

#include <QTest>
#include <cmath>

using namespace chain;
using namespace reports;

namespace {

// The money of the main table's total row, in cents, column by column.
std::vector<qint64> totals(clsCurrentDb& db, ReportOptions o, const std::optional<qint64>& branch)
{
    o.branch = branch;
    const std::vector<ReportTable> tables = computeReport(db, o);
    const ReportTable& main = tables.front();
    std::vector<qint64> cents;
    const int last = main.records.RecordCount() - 1;
    for (int column : main.money)
        cents.push_back(last < 0 || !main.totalRow ? 0 : std::llround(main.records.number(last, column) * 100));
    return cents;
}

} // namespace

class TestChainReports : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }

    void demoChainPassesTheCheck()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        rental::fillDemoChain(gCurrentDb());
        QCOMPARE(findSchemaDifferences(gCurrentDb()), QStringList());
        QCOMPARE(findBrokenRecords(gCurrentDb()), QStringList());
        QCOMPARE(int(readBranches(gCurrentDb()).size()), 3);
        const auto count = [&](const char* sql) { return t.scalar(QString::fromUtf8(sql)); };
        QCOMPARE(count("select count(*) from \"调车记录\" where \"调车状态\" = '在途'"), 1.0);
        QVERIFY(count("select count(*) from \"合同条款\" t join \"汽车租赁信息\" k on k.\"ID\" = t.\"合同ID\" where "
                      "k.\"合同状态\" = '出租' and t.\"还车网点ID\" <> t.\"取车网点ID\"") >= 1);
        QVERIFY(count("select count(*) from \"合同条款\" where \"实际还车网点ID\" <> \"取车网点ID\" and \"异地还车费\" "
                      "> 0") >= 2);
        QCOMPARE(count("select count(*) from \"异地还车费\""), 6.0);
        for (const Branch& b : readBranches(gCurrentDb()))
            QVERIFY2(t.scalar(QStringLiteral("select count(*) from \"车辆网点\" where \"所属网点ID\" = ?"), {b.id}) > 0,
                     qPrintable(b.name));
        // Written past the rules: a car at no branch, and the car on its way rented out.
        writeWithoutRules(gCurrentDb(), [] {
            gCurrentDb().ExeSql(
                QStringLiteral("insert into \"车辆信息\" (\"车牌号码\", \"汽车状态\") values ('京Z1', '正常')"));
            gCurrentDb().ExeSql(QStringLiteral("insert into \"汽车租赁信息\" (\"合同编号\", \"车牌ID\", \"合同状态\") "
                                               "values ('X-1', '京D55667', '出租')"));
        });
        const QStringList broken = findBrokenRecords(gCurrentDb());
        QVERIFY2(broken.contains(
                     QStringLiteral("车辆 \"京Z1\" (ID %1) 没有所在网点")
                         .arg(t.text(QStringLiteral("select \"ID\" from \"车辆信息\" where \"车牌号码\" = '京Z1'")))),
                 qPrintable(broken.join(QLatin1Char('\n'))));
        QVERIFY2(broken.filter(QStringLiteral("车辆 \"京D55667\" 正在调车途中")).size() == 1,
                 qPrintable(broken.join(QLatin1Char('\n'))));
    }

    void branchesAddUp_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("营业额") << int(ReportKind::Revenue);
        QTest::newRow("日结") << int(ReportKind::Daily);
        QTest::newRow("客户排行") << int(ReportKind::Customers);
        QTest::newRow("在押与待收") << int(ReportKind::Holdings);
        QTest::newRow("车辆利用率") << int(ReportKind::Utilisation);
    }
    void branchesAddUp()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(int, kind);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        rental::fillDemoChain(db);
        ReportOptions o;
        o.kind = ReportKind(kind);
        o.from = QDate::currentDate().addDays(kind == int(ReportKind::Daily) ? -6 : -200);
        o.to = QDate::currentDate().addDays(kind == int(ReportKind::Daily) ? -6 : 3);
        const std::vector<qint64> chainTotals = totals(db, o, std::nullopt);
        std::vector<qint64> sum(chainTotals.size(), 0);
        int branchesWithMoney = 0;
        for (const Branch& b : readBranches(db)) {
            const std::vector<qint64> part = totals(db, o, b.id);
            QCOMPARE(part.size(), sum.size());
            bool any = false;
            for (size_t i = 0; i < part.size(); ++i) {
                sum[i] += part[i];
                any = any || part[i] != 0;
            }
            branchesWithMoney += any ? 1 : 0;
        }
        QCOMPARE(sum, chainTotals);
        if (o.kind != ReportKind::Daily)
            QVERIFY(branchesWithMoney >= 2);
    }

    // The one-way contract returned at the lake branch counts at the airport, where it went out.
    void oneWayRevenueAtPickup()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        rental::fillDemoChain(db);
        ReportOptions o;
        o.kind = ReportKind::Revenue;
        o.from = QDate::currentDate().addDays(-10);
        o.to = QDate::currentDate();
        const qint64 airport = *branchIdNamed(db, QStringLiteral("萧山机场店"));
        const qint64 lake = *branchIdNamed(db, QStringLiteral("西湖文三路店"));
        const double oneWay = t.scalar(
            QStringLiteral("select k.\"实际租车费用\" from \"汽车租赁信息\" k join \"合同条款\" t on t.\"合同ID\" = "
                           "k.\"ID\" where t.\"取车网点ID\" = ? and t.\"实际还车网点ID\" = ?"),
            {airport, lake});
        QVERIFY(oneWay > 0);
        QCOMPARE(totals(db, o, airport).front(), std::llround(oneWay * 100));
    }
};

QTEST_GUILESS_MAIN(TestChainReports)
#include "tst_chain_reports.moc"
