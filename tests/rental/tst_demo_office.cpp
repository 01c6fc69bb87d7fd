// The demo office is what the counter itself would have made, on every engine: every contract
// rented out (and every returned one settled) by the administrator through the rental core,
// with its kept terms and its rows in the action log, so that its papers print what was signed;
// and the standing a counter meets, a banned customer and papers due within the month.
#include "common/utilities.h"
#include "data/integrity_check.h"
#include "data/session.h"
#include "rental/core/fitness.h"
#include "rental/core/paper_documents.h"
#include "support/test_database.h"

#include <QTest>
#include <QTextDocument>

namespace {

QString plain(const QString& html)
{
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

} // namespace

class TestDemoOffice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void cleanup() { setCurrentDb(nullptr); }

    // Each contract as the counter leaves one, read as a table of what every row must have.
    void everyContractHasItsKeptTermsLogAndClerk_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("query"); // counts the contracts that lack it
        QTest::newRow("kept terms, signed") << "合同条款"
                                            << "select count(*) from \"汽车租赁信息\" r where not exists (select 1 "
                                               "from \"合同条款\" t where t.\"合同ID\"=r.\"ID\" and "
                                               "t.\"条款来源\"='签约' and t.\"经办人\"='admin' and "
                                               "t.\"签约证件时间\" is not null and t.\"签约计算方法\" like '日租%')";
        QTest::newRow("signed when rented out") << "条款时间"
                                                << "select count(*) from \"汽车租赁信息\" r join \"合同条款\" t on "
                                                   "t.\"合同ID\"=r.\"ID\" where t.\"条款时间\" <> r.\"租车时间\"";
        QTest::newRow("settled, with the papers of the day")
            << "结算"
            << "select count(*) from \"汽车租赁信息\" r where r.\"合同状态\"='归还' and not exists (select 1 from "
               "\"合同条款\" t where t.\"合同ID\"=r.\"ID\" and t.\"结算时间\" is not null and "
               "t.\"结算经办人\"='admin' and t.\"结算证件时间\" is not null and t.\"结算租金\" is not null)";
        QTest::newRow("rent-out logged") << "租车"
                                         << "select count(*) from \"汽车租赁信息\" r where not exists (select 1 from "
                                            "\"操作日志\" l where l.\"表名\"='汽车租赁信息' and l.\"记录ID\"=r.\"ID\" "
                                            "and l.\"操作\"='租车' and l.\"管理员\"='admin')";
        QTest::newRow("settlement logged")
            << "还车"
            << "select count(*) from \"汽车租赁信息\" r where r.\"合同状态\"='归还' and not exists (select 1 from "
               "\"操作日志\" l where l.\"表名\"='汽车租赁信息' and l.\"记录ID\"=r.\"ID\" and l.\"操作\"='还车' and "
               "l.\"管理员\"='admin')";
        QTest::newRow("out cars in use") << "使用中"
                                         << "select count(*) from \"汽车租赁信息\" r join \"车辆信息\" v on "
                                            "v.\"车牌号码\"=r.\"车牌ID\" where r.\"合同状态\"='出租' and "
                                            "v.\"汽车状态\"<>'使用中'";
    }
    void everyContractHasItsKeptTermsLogAndClerk()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, query);
        TestDatabase t(engine, true);
        QCOMPARE(t.scalar(QStringLiteral("select count(*) from \"汽车租赁信息\"")), 22.0);
        QCOMPARE(t.scalar(QStringLiteral("select count(*) from \"汽车租赁信息\" where \"合同状态\"='出租'")), 6.0);
        QCOMPARE(t.scalar(query), 0.0);
    }

    // The papers of every contract print what was kept: none says its details are today's, and
    // the office's rules hold over the whole demo.
    void papersAreAsSignedAndRulesHold()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine, true);
        clsCurrentDb& db = gCurrentDb();
        QVERIFY(findBrokenRecords(db).isEmpty());
        const RecordSet contracts =
            db.OpenRecordset(QStringLiteral("select \"ID\", \"合同状态\" from \"汽车租赁信息\" order by \"ID\""));
        for (int r = 0; r < contracts.RecordCount(); ++r) {
            const auto id = static_cast<qint64>(contracts.number(r, 0));
            const QString agreement = plain(rental::agreementHtml(*rental::loadAgreementPaper(db, id)));
            QVERIFY2(!agreement.contains(QStringLiteral("当前资料")), qPrintable(agreement));
            QVERIFY2(agreement.contains(QStringLiteral("驾驶证号")) &&
                         agreement.contains(QStringLiteral("经办人: admin")),
                     qPrintable(agreement));
            if (contracts.text(r, 1) == QStringLiteral("归还")) {
                const QString receipt = plain(rental::receiptHtml(*rental::loadReceiptPaper(db, id)));
                QVERIFY2(!receipt.contains(QStringLiteral("当前资料")), qPrintable(receipt));
                QVERIFY2(receipt.contains(QStringLiteral("计算方法: 日租")), qPrintable(receipt));
            }
        }
    }

    // A banned customer, a licence due within the month, a car whose inspection is due; and
    // none of them stands in the way of a contract still open.
    void standingAndPapersAsACounterMeetsThem()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine, true);
        clsCurrentDb& db = gCurrentDb();
        QCOMPARE(t.scalar(QStringLiteral("select count(*) from \"客户资质\" where \"禁止租车\"='是' and "
                                         "\"禁止原因\" is not null")),
                 1.0);
        const std::vector<rental::FitnessDue> due = rental::fitnessDue(db, currentDateTime().date());
        QStringList what;
        for (const rental::FitnessDue& d : due) {
            what << d.what;
            QVERIFY(d.date >= currentDateTime().date() &&
                    d.date <= currentDateTime().date().addDays(rental::kDueWithinDays));
        }
        QVERIFY2(what.contains(QStringLiteral("驾驶证到期")), qPrintable(what.join(QLatin1Char(','))));
        QVERIFY2(what.contains(QStringLiteral("年检到期")), qPrintable(what.join(QLatin1Char(','))));
        QCOMPARE(t.scalar(QStringLiteral("select count(*) from \"汽车租赁信息\" r join \"客户资质\" s on r.\"客户ID\" "
                                         "like '% #' || CAST(s.\"客户ID\" AS VARCHAR) where r.\"合同状态\"='出租' "
                                         "and s.\"禁止租车\"='是'")),
                 0.0);
    }
};

QTEST_MAIN(TestDemoOffice)
#include "tst_demo_office.moc"
