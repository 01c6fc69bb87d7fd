// Two workstations pressing "确定还车" on the same contract at the same moment, contract after
// contract: exactly one settlement is stored each time, and the other is refused.
#include "rental/core/contract_actions.h"
#include "support/sample_contract.h"
#include "worker_harness.h"

namespace {
constexpr int kContracts = 40;
constexpr int kStepMs = 25;

struct Run
{
    qint64 settled = 0;
    qint64 refused = 0;
    QStringList errors;
    QStringList broken;
    qint64 returned = 0;
};

Run settleTwice(const QString& engine, bool unguarded)
{
    Run run;
    TestDatabase db(engine, false, false);
    QStringList ids;
    {
        const std::unique_ptr<clsCurrentDb> office = db.connect();
        workers::addOffice(*office, kContracts);
        const QString customer =
            office->OpenRecordset(QStringLiteral("select \"客户信息\" from \"viw客户信息\"")).text(0, 0);
        for (int i = 1; i <= kContracts; ++i) {
            const rental::ContractValues c =
                sampleContract(QStringLiteral("2008050210000051%1").arg(i, 3, 10, QLatin1Char('0')),
                               QStringLiteral("沪A%1").arg(i, 5, 10, QLatin1Char('0')), customer);
            const rental::ActionResult r = rental::rentOut(*office, c);
            if (!r.ok())
                qFatal("rent-out failed: %s", qUtf8Printable(r.message));
        }
        const RecordSet rs =
            office->OpenRecordset(QStringLiteral("select \"ID\" from \"汽车租赁信息\" order by \"ID\""));
        for (int i = 0; i < rs.RecordCount(); ++i)
            ids << rs.text(i, 0);
    }
    workers::Group group;
    for (int w = 0; w < 2; ++w) {
        QStringList args{QStringLiteral("settle"),    db.location(),
                         QStringLiteral("--ids"),     ids.join(QLatin1Char(',')),
                         QStringLiteral("--step-ms"), QString::number(kStepMs)};
        if (unguarded)
            args << QStringLiteral("--unguarded");
        group.add(args);
    }
    if (!group.allReady())
        return run;
    group.go(200);
    if (!group.finish())
        run.errors << QStringLiteral("a worker did not finish cleanly");
    run.errors += group.errors();
    run.settled = group.sum(QStringLiteral("settled"));
    run.refused = group.sum(QStringLiteral("refused"));
    const std::unique_ptr<clsCurrentDb> check = db.connect();
    run.returned = static_cast<qint64>(check
                                           ->OpenRecordset(QStringLiteral("select count(*) from \"汽车租赁信息\" where "
                                                                          "\"合同状态\"=?"),
                                                           {status::contractReturned})
                                           .number(0, 0));
    run.broken = workers::brokenRules(*check);
    return run;
}
} // namespace

class TestConcurrentSettlement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void initTestCase() { workers::clearFigures(); }

    void exactlyOneSettlement()
    {
        QFETCH_GLOBAL(QString, engine);
        const Run run = settleTwice(engine, false);
        workers::recordFigure(
            QStringLiteral("settlement, %1, 2 processes on the same %2 contracts at the same moments: "
                           "%3 settlements stored, %4 refused as already settled, %5 errors")
                .arg(engine)
                .arg(kContracts)
                .arg(run.settled)
                .arg(run.refused)
                .arg(run.errors.size()));
        QCOMPARE(run.errors, QStringList());
        QCOMPARE(run.settled, qint64(kContracts));
        QCOMPARE(run.refused, qint64(kContracts));
        QCOMPARE(run.returned, qint64(kContracts));
        QCOMPARE(run.broken, QStringList());
    }

    // Without the state guard both workers store their settlement: the moments do meet.
    void raceIsSeenWithoutTheGuard()
    {
        QFETCH_GLOBAL(QString, engine);
        const Run run = settleTwice(engine, true);
        workers::recordFigure(QStringLiteral("settlement WITHOUT the guard, %1: %2 settlements stored for %3 contracts")
                                  .arg(engine)
                                  .arg(run.settled)
                                  .arg(kContracts));
        QCOMPARE(run.errors, QStringList());
        QVERIFY2(run.settled > kContracts, "no double settlement without the guard: the workers never met");
    }
};

QTEST_GUILESS_MAIN(TestConcurrentSettlement)
#include "tst_concurrent_settlement.moc"
