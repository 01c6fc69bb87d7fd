// A workstation killed (SIGKILL) in the middle of its work, again and again: renting out,
// saving, settling and deleting contracts as fast as it can. After every kill the database
// opens cleanly and nothing is half-written.
#include "worker_harness.h"

#include <QElapsedTimer>
#include <random>
#include <thread>

namespace {
constexpr int kKills = 200;
constexpr int kFleet = 30;
} // namespace

class TestKilledWorker : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { workers::clearFigures(); }

    void nothingHalfWritten_data()
    {
        QTest::addColumn<QString>("engine");
        addEngineRows();
    }
    void nothingHalfWritten()
    {
        QFETCH(QString, engine);
        TestDatabase db(engine, false, false);
        workers::addOffice(*db.connect(), kFleet);
        std::mt19937 random(20240506);
        std::uniform_int_distribution<int> runFor(2, 40);
        QElapsedTimer clock;
        clock.start();
        for (int kill = 1; kill <= kKills; ++kill) {
            {
                workers::Worker worker({QStringLiteral("churn"), db.location(), QStringLiteral("--seed"),
                                        QString::number(kill), QStringLiteral("--worker"),
                                        QString::number(kill % 100)});
                QVERIFY2(worker.waitForLine(QStringLiteral("ready")), qPrintable(worker.lines().join('\n')));
                std::this_thread::sleep_for(std::chrono::milliseconds(runFor(random)));
                worker.kill();
                QCOMPARE(worker.errors(), QStringList());
            }
            clsCurrentDb after(db.location());
            QVERIFY2(after.isOpen(), qPrintable(after.openError()));
            const QStringList broken = workers::brokenRules(after);
            QVERIFY2(broken.isEmpty(),
                     qPrintable(QStringLiteral("after kill %1: %2").arg(kill).arg(broken.join("; "))));
        }
        const qint64 ms = clock.elapsed();
        const std::unique_ptr<clsCurrentDb> check = db.connect();
        const auto count = [&](const QString& state) {
            return static_cast<qint64>(
                check
                    ->OpenRecordset(QStringLiteral("select count(*) from \"汽车租赁信息\" where \"合同状态\"=?"),
                                    {state})
                    .number(0, 0));
        };
        QString rolledBack;
        if (check->engine() == EngineKind::Postgres) {
            // Transactions the server undid: those of killed workers, and refused actions.
            rolledBack = QStringLiteral(", %1 transactions rolled back by the server")
                             .arg(check
                                      ->OpenRecordset(QStringLiteral("select xact_rollback from pg_stat_database "
                                                                     "where datname = current_database()"))
                                      .text(0, 0));
        }
        workers::recordFigure(QStringLiteral("killed mid-action, %1: %2 kills (SIGKILL after 2-40 ms of work), "
                                             "%3 open and %4 settled contracts left, 0 rules broken%5, %6 ms")
                                  .arg(engine)
                                  .arg(kKills)
                                  .arg(count(status::contractOpen))
                                  .arg(count(status::contractReturned))
                                  .arg(rolledBack)
                                  .arg(ms));
    }

    // The same kills on a worker that rents out without a transaction: the rules must catch
    // the half-written rent-out, or they could not tell that the transactions hold.
    void halfWrittenIsSeenWithoutTransaction_data()
    {
        QTest::addColumn<QString>("engine");
        addEngineRows();
    }
    void halfWrittenIsSeenWithoutTransaction()
    {
        QFETCH(QString, engine);
        TestDatabase db(engine, false, false);
        workers::addOffice(*db.connect(), kFleet);
        std::mt19937 random(20240507);
        std::uniform_int_distribution<int> runFor(2, 40);
        int kill = 0;
        QStringList broken;
        while (broken.isEmpty() && kill < 100) {
            ++kill;
            {
                workers::Worker worker({QStringLiteral("churn"), db.location(), QStringLiteral("--seed"),
                                        QString::number(kill), QStringLiteral("--unguarded")});
                QVERIFY(worker.waitForLine(QStringLiteral("ready")));
                std::this_thread::sleep_for(std::chrono::milliseconds(runFor(random)));
                worker.kill();
            }
            clsCurrentDb after(db.location());
            QVERIFY(after.isOpen());
            broken = workers::brokenRules(after);
        }
        workers::recordFigure(
            QStringLiteral("killed mid-action WITHOUT the transaction, %1: first broken rule after %2 "
                           "kills (%3)")
                .arg(engine)
                .arg(kill)
                .arg(broken.join(QStringLiteral("; "))));
        QVERIFY2(!broken.isEmpty(), "100 kills without a transaction broke no rule: the rules cannot see it");
    }
};

QTEST_GUILESS_MAIN(TestKilledWorker)
#include "tst_killed_worker.moc"
