// A workstation killed (SIGKILL) in the middle of its work, again and again: renting out,
// saving, settling and deleting contracts as fast as it can, or moving vehicles between garage
// places through the vehicle editor. After every kill the database opens cleanly and nothing
// is half-written.
#include "worker_harness.h"

#include <QElapsedTimer>
#include <random>
#include <thread>

namespace {
constexpr int kFleet = 30;

struct KillRun
{
    int kills = 0;
    QStringList broken; // the first broken rules, with the kill that left them
    QStringList errors;
    QString openError;
    qint64 ms = 0;
    int saves = 0; // "saved" lines of the editor worker
};

// Starts the worker, lets it work for a while (in ms), kills it and checks the database, kills
// times or until a rule is broken.
KillRun killRepeatedly(const TestDatabase& db, int kills, std::pair<int, int> workMs, const QString& programFile,
                       const QStringList& mode, const QStringList& options = {})
{
    KillRun run;
    std::mt19937 random(20240506);
    std::uniform_int_distribution<int> runFor(workMs.first, workMs.second);
    QElapsedTimer clock;
    clock.start();
    while (run.kills < kills && run.broken.isEmpty() && run.errors.isEmpty() && run.openError.isEmpty()) {
        ++run.kills;
        {
            workers::Worker worker(
                mode + QStringList{db.location(), QStringLiteral("--seed"), QString::number(run.kills)} + options,
                programFile);
            if (!worker.waitForLine(QStringLiteral("ready"))) {
                run.errors << QStringLiteral("worker did not start: ") + worker.lines().join(QLatin1Char('\n'));
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(runFor(random)));
            worker.kill();
            run.errors = worker.errors();
            run.saves += static_cast<int>(worker.lines().count(QStringLiteral("saved")));
        }
        clsCurrentDb after(db.location());
        if (!after.isOpen()) {
            run.openError = after.openError();
            break;
        }
        run.broken = workers::brokenRules(after);
        if (!run.broken.isEmpty())
            run.broken.prepend(QStringLiteral("after kill %1").arg(run.kills));
    }
    run.ms = clock.elapsed();
    return run;
}

qint64 contracts(const TestDatabase& db, const QString& state)
{
    return static_cast<qint64>(
        db.connect()
            ->OpenRecordset(QStringLiteral("select count(*) from \"汽车租赁信息\" where \"合同状态\"=?"), {state})
            .number(0, 0));
}
} // namespace

class TestKilledWorker : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void initTestCase() { workers::clearFigures(); }

    void contractsNeverHalfWritten()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine, false, false);
        workers::addOffice(*db.connect(), kFleet);
        const KillRun run = killRepeatedly(db, 200, {2, 40}, workers::program(), {QStringLiteral("churn")});
        QString rolledBack;
        if (db.engine() == EngineKind::Postgres) {
            // Transactions the server undid: those of killed workers, and refused actions.
            rolledBack = QStringLiteral(", %1 transactions rolled back by the server")
                             .arg(db.connect()
                                      ->OpenRecordset(QStringLiteral("select xact_rollback from pg_stat_database "
                                                                     "where datname = current_database()"))
                                      .text(0, 0));
        }
        workers::recordFigure(
            QStringLiteral("killed mid-action (contracts), %1: %2 kills after 2-40 ms of work, %3 open "
                           "and %4 settled contracts left, %5 rules broken%6, %7 ms")
                .arg(engine)
                .arg(run.kills)
                .arg(contracts(db, status::contractOpen))
                .arg(contracts(db, status::contractReturned))
                .arg(run.broken.size())
                .arg(rolledBack)
                .arg(run.ms));
        QCOMPARE(run.openError, QString());
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join(QLatin1Char('\n'))));
        QCOMPARE(run.broken, QStringList());
        QCOMPARE(run.kills, 200);
    }

    // The vehicle editor's save: the vehicle's place, the old place and the new place change in
    // one transaction.
    void garagesNeverHalfWritten()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine, false, false);
        workers::addOffice(*db.connect(), kFleet, 10);
        const KillRun run = killRepeatedly(db, 60, {20, 80}, workers::editorProgram(), {});
        const qint64 moved = static_cast<qint64>(
            db.connect()
                ->OpenRecordset(QStringLiteral("select count(*) from \"车辆信息\" where \"车位\" like 'F%'"))
                .number(0, 0));
        workers::recordFigure(
            QStringLiteral("killed mid-save (vehicle editor, garage places), %1: %2 kills after 20-80 "
                           "ms of work, %3 saves finished before the kills, %4 vehicles on a place "
                           "they were moved to, %5 rules broken, %6 ms")
                .arg(engine)
                .arg(run.kills)
                .arg(run.saves)
                .arg(moved)
                .arg(run.broken.size())
                .arg(run.ms));
        QCOMPARE(run.openError, QString());
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join(QLatin1Char('\n'))));
        QCOMPARE(run.broken, QStringList());
        QCOMPARE(run.kills, 60);
    }

    // The same kills on a worker that rents out statement by statement without a transaction:
    // the database sets the vehicle's state with the contract, so no kill breaks a rule.
    void halfWriteIsKeptWholeWithoutTransaction()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine, false, false);
        workers::addOffice(*db.connect(), kFleet);
        const KillRun run = killRepeatedly(db, 100, {2, 40}, workers::program(), {QStringLiteral("churn")},
                                           {QStringLiteral("--unguarded")});
        workers::recordFigure(QStringLiteral("killed mid-action WITHOUT the transaction, %1: %2 kills, %3 rules broken")
                                  .arg(engine)
                                  .arg(run.kills)
                                  .arg(run.broken.size()));
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join(QLatin1Char('\n'))));
        QCOMPARE(run.broken, QStringList());
        QCOMPARE(run.kills, 100);
    }
};

QTEST_GUILESS_MAIN(TestKilledWorker)
#include "tst_killed_worker.moc"
