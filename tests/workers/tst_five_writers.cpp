// Five workstations on one database at a person's pace (an action every 20 to 120 ms, far
// quicker than a counter clerk): they look at the lists, rent out, change, settle and delete
// contracts. No "database is locked", and no other error, reaches an operator.
#include "worker_harness.h"

#include <QElapsedTimer>

namespace {
constexpr int kWriters = 5;
constexpr int kActions = 40;
} // namespace

class TestFiveWriters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void initTestCase() { workers::clearFigures(); }

    void noErrorReachesTheOperator()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine, false, false);
        workers::addOffice(*db.connect(), 25);
        workers::Group group;
        for (int w = 0; w < kWriters; ++w)
            group.add({QStringLiteral("pace"), db.location(), QStringLiteral("--worker"), QString::number(w),
                       QStringLiteral("--seed"), QString::number(77 + w), QStringLiteral("--actions"),
                       QString::number(kActions), QStringLiteral("--pause-ms"), QStringLiteral("20-120")});
        QVERIFY(group.allReady());
        QElapsedTimer clock;
        group.go();
        clock.start();
        QVERIFY(group.finish());
        const qint64 ms = clock.elapsed();
        const std::unique_ptr<clsCurrentDb> check = db.connect();
        const QStringList broken = workers::brokenRules(*check);
        const qint64 contracts = static_cast<qint64>(
            check->OpenRecordset(QStringLiteral("select count(*) from \"汽车租赁信息\"")).number(0, 0));
        workers::recordFigure(QStringLiteral("person's pace, %1, %2 processes x %3 actions: %4 rent-outs, %5 saves, "
                                             "%6 settlements, %7 deletes tried, %8 contracts stored, "
                                             "%9 \"database is locked\", %10 errors, %11 ms")
                                  .arg(engine)
                                  .arg(kWriters)
                                  .arg(kActions)
                                  .arg(group.sum(QStringLiteral("rent")))
                                  .arg(group.sum(QStringLiteral("save")))
                                  .arg(group.sum(QStringLiteral("settle")))
                                  .arg(group.sum(QStringLiteral("delete")))
                                  .arg(contracts)
                                  .arg(group.sum(QStringLiteral("locked")))
                                  .arg(group.sum(QStringLiteral("errors")))
                                  .arg(ms));
        QCOMPARE(group.errors(), QStringList());
        QCOMPARE(group.sum(QStringLiteral("locked")), qint64(0));
        QCOMPARE(broken, QStringList());
    }
};

QTEST_GUILESS_MAIN(TestFiveWriters)
#include "tst_five_writers.moc"
