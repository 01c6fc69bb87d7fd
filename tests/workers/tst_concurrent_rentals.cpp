// Several workstations renting from the same fleet at once, each in its own process: every
// vehicle goes out exactly once, nobody sees an error, and the test itself can see a race
// when the guard of the rent-out is left out.
#include "worker_harness.h"

#include <QElapsedTimer>

namespace {
constexpr int kFleet = 1000;

struct Run
{
    qint64 contracts = 0;
    qint64 doubles = 0; // vehicles on more than one open contract
    qint64 rented = 0;
    qint64 lost = 0;
    qint64 logged = 0; // rent-out rows in the action log, one per contract; -1 when any is amiss
    QStringList errors;
    QStringList broken;
    qint64 ms = 0;
};

Run rentAll(const QString& engine, int processes, bool unguarded)
{
    Run run;
    TestDatabase db(engine, false, false);
    workers::addOffice(*db.connect(), kFleet);
    workers::Group group;
    for (int w = 0; w < processes; ++w) {
        QStringList args{QStringLiteral("rent"),       db.location(),
                         QStringLiteral("--worker"),   QString::number(w),
                         QStringLiteral("--seed"),     QString::number(1000 + w),
                         QStringLiteral("--think-us"), QStringLiteral("300")};
        if (unguarded)
            args << QStringLiteral("--unguarded");
        group.add(args);
    }
    if (!group.allReady())
        return run;
    QElapsedTimer clock;
    group.go();
    clock.start();
    const bool finished = group.finish();
    run.ms = clock.elapsed();
    run.errors = group.errors();
    if (!finished)
        run.errors << QStringLiteral("a worker did not finish cleanly");
    run.rented = group.sum(QStringLiteral("rented"));
    run.lost = group.sum(QStringLiteral("lost"));
    const std::unique_ptr<clsCurrentDb> check = db.connect();
    run.contracts =
        static_cast<qint64>(check->OpenRecordset(QStringLiteral("select count(*) from \"汽车租赁信息\"")).number(0, 0));
    run.doubles = check
                      ->OpenRecordset(QStringLiteral("select \"车牌ID\" from \"汽车租赁信息\" where \"合同状态\"=? "
                                                     "group by \"车牌ID\" having count(*) > 1"),
                                      {status::contractOpen})
                      .RecordCount();
    // Every row names a stored contract, and no contract has two.
    const RecordSet log = check->OpenRecordset(
        QStringLiteral("select count(*), count(distinct \"记录ID\") from \"操作日志\" where \"操作\"=? and "
                       "\"记录ID\" in (select \"ID\" from \"汽车租赁信息\")"),
        {QStringLiteral("租车")});
    const RecordSet all = check->OpenRecordset(QStringLiteral("select count(*) from \"操作日志\""));
    run.logged = log.number(0, 0) == log.number(0, 1) && log.number(0, 0) == all.number(0, 0)
                     ? static_cast<qint64>(log.number(0, 0))
                     : -1;
    run.broken = workers::brokenRules(*check);
    return run;
}
} // namespace

class TestConcurrentRentals : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void initTestCase() { workers::clearFigures(); }

    void everyVehicleOnce_data()
    {
        QTest::addColumn<int>("processes");
        for (int processes : {2, 5})
            QTest::addRow("%d", processes) << processes;
    }
    void everyVehicleOnce()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(int, processes);
        const Run run = rentAll(engine, processes, false);
        workers::recordFigure(
            QStringLiteral("rent-out, %1, %2 processes, %3 vehicles: %4 contracts, %5 vehicles on two "
                           "open contracts, %6 refused as taken meanwhile, %7 errors, %8 ms")
                .arg(engine)
                .arg(processes)
                .arg(kFleet)
                .arg(run.contracts)
                .arg(run.doubles)
                .arg(run.lost)
                .arg(run.errors.size())
                .arg(run.ms));
        QCOMPARE(run.errors, QStringList());
        QCOMPARE(run.contracts, qint64(kFleet));
        QCOMPARE(run.rented, qint64(kFleet));
        QCOMPARE(run.doubles, qint64(0));
        QCOMPARE(run.broken, QStringList());
        // One log row per contract stored, none for a rent-out refused because another
        // workstation was quicker.
        QCOMPARE(run.logged, qint64(kFleet));
    }

    // The same run with the program's state guard left out (read "正常", then store the contract
    // regardless): the race happens, and the database refuses every second contract on a car.
    void raceIsRefusedWithoutTheGuard()
    {
        QFETCH_GLOBAL(QString, engine);
        const Run run = rentAll(engine, 5, true);
        workers::recordFigure(QStringLiteral("rent-out WITHOUT the program's guard, %1, 5 processes, %2 vehicles: "
                                             "%3 contracts, %4 vehicles on two open contracts, %5 second rentals "
                                             "refused by the database, %6 ms")
                                  .arg(engine)
                                  .arg(kFleet)
                                  .arg(run.contracts)
                                  .arg(run.doubles)
                                  .arg(run.errors.size())
                                  .arg(run.ms));
        QVERIFY2(!run.errors.isEmpty(), "no race without the guard: this test cannot see the database refuse one");
        for (const QString& error : run.errors)
            QVERIFY2(error.contains(QStringLiteral("不能再次出租")) || error.contains(QStringLiteral("不能出租")),
                     qPrintable(error));
        QCOMPARE(run.doubles, qint64(0));
        QCOMPARE(run.contracts, qint64(kFleet));
        QCOMPARE(run.broken, QStringList());
    }
};

QTEST_GUILESS_MAIN(TestConcurrentRentals)
#include "tst_concurrent_rentals.moc"
