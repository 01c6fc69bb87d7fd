// One sign-in attempt: one Argon2id verification whatever the name, and failures counted in
// the database per name, with a wait that every workstation and a restarted program keep.
#include "data/password.h"
#include "data/schema_version.h"
#include "data/session.h"
#include "data/sign_in.h"
#include "data/sign_in_failures_table.h"
#include "support/test_database.h"

#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <latch>
#include <thread>
#include <vector>

using Outcome = SignInResult::Outcome;

namespace {
void addAdmin(clsCurrentDb& db, const QString& name, const QString& stored)
{
    db.ExeSql(QStringLiteral("insert into \"管理员信息\" (\"名称\",\"密码\") values (?,?)"), {name, stored});
}

// As if the wait had run out.
void letTimePass(clsCurrentDb& db)
{
    db.ExeSql(QStringLiteral("update \"登录失败\" set \"等待到\"=0"));
}

double failuresOf(clsCurrentDb& db, const QString& name)
{
    const RecordSet rs =
        db.OpenRecordset(QStringLiteral("select \"失败次数\" from \"登录失败\" where \"名称\"=?"), {name});
    return rs.RecordCount() == 0 ? 0 : rs.number(0, 0);
}
} // namespace

class TestSignIn : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void cleanup() { setCurrentDb(nullptr); }

    void waitSchedule()
    {
        const QList<int> expected = {0, 0, 0, 1, 2, 4, 8, 16, 30, 30, 30};
        for (int failures = 0; failures < expected.size(); ++failures)
            QCOMPARE(signInWaitSeconds(failures), expected[failures]);
    }

    void oneVerificationWhateverTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right password") << "admin"
                                        << "kelpo" << true;
        QTest::newRow("wrong password") << "admin"
                                        << "wrong" << false;
        QTest::newRow("unknown name") << "nobody"
                                      << "kelpo" << false;
        QTest::newRow("two rows with the name") << "twice"
                                                << "pw" << false;
        QTest::newRow("a password stored in the clear") << "plain"
                                                        << "pw" << false;
        QTest::newRow("NUL in the name") << QStringLiteral("admin") + QChar(u'\0') + QStringLiteral("x") << "kelpo"
                                         << false;
    }
    void oneVerificationWhateverTheName()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        TestDatabase db(engine);
        addAdmin(gCurrentDb(), QStringLiteral("twice"), hashPassword(QStringLiteral("pw")));
        addAdmin(gCurrentDb(), QStringLiteral("twice"), hashPassword(QStringLiteral("pw")));
        addAdmin(gCurrentDb(), QStringLiteral("plain"), QStringLiteral("pw"));
        const int before = passwordVerificationCount();
        const SignInResult r = attemptSignIn(gCurrentDb(), name, typed);
        QCOMPARE(passwordVerificationCount() - before, 1);
        QCOMPARE(r.outcome, accepted ? Outcome::Accepted : Outcome::Refused);
        QCOMPARE(r.adminId.has_value(), accepted);
    }

    // Measured as well: a wrong name costs what a wrong password costs (median of nine each).
    void unknownNameTakesAsLong()
    {
        TestDatabase db;
        // The two names take turns, so that a machine busy with other work slows both alike.
        QList<qint64> knownTimes, unknownTimes;
        const auto timeOne = [](const QString& name) {
            letTimePass(gCurrentDb());
            QElapsedTimer t;
            t.start();
            attemptSignIn(gCurrentDb(), name, QStringLiteral("wrong"));
            return t.nsecsElapsed();
        };
        for (int i = 0; i < 9; ++i) {
            knownTimes << timeOne(QStringLiteral("admin"));
            unknownTimes << timeOne(QStringLiteral("nobody"));
        }
        const auto median = [](QList<qint64> times) {
            std::sort(times.begin(), times.end());
            return static_cast<double>(times[times.size() / 2]);
        };
        const double known = median(knownTimes);
        const double unknown = median(unknownTimes);
        qInfo("wrong password %.1f ms, wrong name %.1f ms", known / 1e6, unknown / 1e6);
        QVERIFY2(
            unknown > known / 2 && unknown < known * 2,
            qPrintable(QStringLiteral("wrong password %1 ms, wrong name %2 ms").arg(known / 1e6).arg(unknown / 1e6)));
    }

    void waitHoldsAcrossWorkstationsAndRestarts()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine);
        const QString admin = QStringLiteral("admin");
        auto first = db.connect();
        QCOMPARE(attemptSignIn(*first, admin, QStringLiteral("a")).waitSeconds, 0);
        QCOMPARE(attemptSignIn(*first, admin, QStringLiteral("b")).waitSeconds, 0);
        const SignInResult third = attemptSignIn(*first, admin, QStringLiteral("c"));
        QCOMPARE(third.outcome, Outcome::Refused);
        QCOMPARE(third.waitSeconds, 1);
        QElapsedTimer sinceThird;
        sinceThird.start();

        // Another workstation waits too, even with the right password, which is not looked at.
        auto second = db.connect();
        const int before = passwordVerificationCount();
        // The wait is one second: a machine too loaded to come back within it tells nothing.
        if (sinceThird.elapsed() > 800)
            QSKIP("the machine took longer than the one-second wait between two attempts");
        const SignInResult waiting = attemptSignIn(*second, admin, QStringLiteral("kelpo"));
        QCOMPARE(waiting.outcome, Outcome::Waiting);
        QCOMPARE(waiting.waitSeconds, 1);
        QCOMPARE(passwordVerificationCount(), before);
        // Another name has its own count.
        QCOMPARE(attemptSignIn(*second, QStringLiteral("other"), QStringLiteral("x")).outcome, Outcome::Refused);

        // A restarted program still waits.
        first.reset();
        second.reset();
        auto restarted = db.connect();
        // The wait is one second: a machine too loaded to come back within it tells nothing.
        if (sinceThird.elapsed() > 800)
            QSKIP("the machine took longer than the one-second wait between two attempts");
        QCOMPARE(attemptSignIn(*restarted, admin, QStringLiteral("kelpo")).outcome, Outcome::Waiting);

        // The wait doubles with the next failure, and a sign-in clears the count.
        letTimePass(*restarted);
        QCOMPARE(attemptSignIn(*restarted, admin, QStringLiteral("d")).waitSeconds, 2);
        letTimePass(*restarted);
        QCOMPARE(attemptSignIn(*restarted, admin, QStringLiteral("kelpo")).outcome, Outcome::Accepted);
        QCOMPARE(failuresOf(*restarted, admin), 0.0);
        QCOMPARE(attemptSignIn(*restarted, admin, QStringLiteral("e")).waitSeconds, 0);
        QCOMPARE(failuresOf(*restarted, unknownSignInName(QStringLiteral("other"))), 1.0);
    }

    // Attempts started together as a wait ends, from one workstation or from many: one password
    // is checked, the others are told to wait.
    void parallelAttemptsGetOneCheck_data()
    {
        QTest::addColumn<bool>("manyWorkstations");
        QTest::newRow("one workstation") << false;
        QTest::newRow("a workstation each") << true;
    }
    void parallelAttemptsGetOneCheck()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(bool, manyWorkstations);
        TestDatabase db(engine);
        const QString admin = QStringLiteral("admin");
        for (const char* wrong : {"a", "b", "c"})
            attemptSignIn(gCurrentDb(), admin, QString::fromLatin1(wrong), QStringLiteral("ws-0"));
        letTimePass(gCurrentDb());
        constexpr int kAttempts = 10;
        std::latch ready(kAttempts);
        std::atomic<int> refused{0}, waiting{0}, other{0};
        const int before = passwordVerificationCount();
        std::vector<std::thread> threads;
        for (int i = 0; i < kAttempts; ++i) {
            threads.emplace_back([&, i] {
                const std::unique_ptr<clsCurrentDb> connection = db.connect();
                const QString workstation = manyWorkstations ? QStringLiteral("ws-%1").arg(i) : QStringLiteral("ws-0");
                ready.arrive_and_wait();
                const SignInResult r = attemptSignIn(*connection, admin, QStringLiteral("guess"), workstation);
                (r.outcome == Outcome::Refused ? refused : r.outcome == Outcome::Waiting ? waiting : other)++;
            });
        }
        for (std::thread& t : threads)
            t.join();
        QCOMPARE(passwordVerificationCount() - before, 1);
        QCOMPARE(refused.load(), 1);
        QCOMPARE(waiting.load(), kAttempts - 1);
        QCOMPARE(other.load(), 0);
    }

    // One workstation keeps guessing each time its wait ends; the owner at another signs in
    // within a few seconds, and the guessing workstation still waits.
    void ownerSignsInWhileAnotherWorkstationGuesses()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine);
        const QString admin = QStringLiteral("admin");
        auto guesser = db.connect();
        auto owner = db.connect();
        for (int i = 0; i < 12; ++i) {
            letTimePass(*guesser);
            QCOMPARE(attemptSignIn(*guesser, admin, QStringLiteral("guess"), QStringLiteral("counter")).outcome,
                     Outcome::Refused);
        }
        const SignInResult guessing =
            attemptSignIn(*guesser, admin, QStringLiteral("kelpo"), QStringLiteral("counter"));
        QCOMPARE(guessing.outcome, Outcome::Waiting);
        QCOMPARE(guessing.waitSeconds, 30);

        QElapsedTimer clock;
        clock.start();
        SignInResult r = attemptSignIn(*owner, admin, QStringLiteral("kelpo"), QStringLiteral("office"));
        if (r.outcome == Outcome::Waiting) {
            QVERIFY2(r.waitSeconds <= kLongestNameWait, qPrintable(QString::number(r.waitSeconds)));
            QTest::qSleep(r.waitSeconds * 1000 + 50);
            r = attemptSignIn(*owner, admin, QStringLiteral("kelpo"), QStringLiteral("office"));
        }
        QCOMPARE(r.outcome, Outcome::Accepted);
        QVERIFY(clock.elapsed() < (kLongestNameWait + 1) * 1000);
        QCOMPARE(attemptSignIn(*guesser, admin, QStringLiteral("kelpo"), QStringLiteral("counter")).outcome,
                 Outcome::Waiting);
    }

    // A wait stored far ahead (a clock set back, a value written by hand) ends like the longest
    // one, and the message's seconds stay true; a long typed name is cut before it is stored.
    void storedWaitAndTypedNameAreBounded()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine);
        clsCurrentDb& s = gCurrentDb();
        for (const char* wrong : {"a", "b", "c"})
            attemptSignIn(s, QStringLiteral("admin"), QString::fromLatin1(wrong));
        s.ExeSql(QStringLiteral("update \"登录失败\" set \"等待到\"=1e10"));
        const SignInResult r = attemptSignIn(s, QStringLiteral("admin"), QStringLiteral("kelpo"));
        QCOMPARE(r.outcome, Outcome::Waiting);
        QCOMPARE(r.waitSeconds, 30);
        QVERIFY(db.scalar(QStringLiteral("select max(\"等待到\") from \"登录失败\"")) < 1e10);

        const QString longName(32767, QLatin1Char('x'));
        QCOMPARE(attemptSignIn(s, longName, QStringLiteral("pw")).outcome, Outcome::Refused);
        QVERIFY(db.scalar(QStringLiteral("select max(length(\"名称\")) from \"登录失败\"")) <= 64.0);
        QVERIFY(db.scalar(QStringLiteral("select max(length(\"管理员\")) from \"操作日志\"")) <= 64.0);
    }

    // A name that names no operator (a password typed into the name field, say) is kept only as
    // "未知用户名" and a keyed hash: neither the count nor the log gives the text back, and the
    // throttle still counts it per name and workstation. A known name stays as it is.
    void typedNameThatIsAPasswordIsNotKept_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("known");
        QTest::newRow("a password") << QStringLiteral("MyS3cretPw!") << false;
        QTest::newRow("a password with quotes") << QStringLiteral("it's \"S3cret\"") << false;
        QTest::newRow("a long one") << QString(200, QLatin1Char('p')) << false;
        QTest::newRow("a known name") << QStringLiteral("admin") << true;
    }
    void typedNameThatIsAPasswordIsNotKept()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, typed);
        QFETCH(bool, known);
        TestDatabase db(engine);
        clsCurrentDb& s = gCurrentDb();
        for (const char* wrong : {"a", "b", "c"})
            QCOMPARE(attemptSignIn(s, typed, QString::fromLatin1(wrong)).outcome, Outcome::Refused);
        // The fourth attempt from this workstation waits; another workstation has its own count.
        QCOMPARE(attemptSignIn(s, typed, QStringLiteral("d")).outcome, Outcome::Waiting);
        QCOMPARE(attemptSignIn(s, typed + QLatin1Char('x'), QStringLiteral("d")).outcome, Outcome::Refused);
        letTimePass(s);
        QCOMPARE(attemptSignIn(s, typed, QStringLiteral("e"), QStringLiteral("counter")).outcome, Outcome::Refused);

        const QString kept = known ? typed : unknownSignInName(typed);
        if (!known) {
            QVERIFY(kept.startsWith(QStringLiteral("未知用户名 ")));
            QCOMPARE(kept.size(), 6 + 32);
            QCOMPARE(unknownSignInName(typed), kept); // the same name, the same count
            QVERIFY(unknownSignInName(typed + QLatin1Char('x')) != kept);
        }
        QCOMPARE(db.scalar(QStringLiteral("select \"失败次数\" from \"登录失败\" where \"名称\"=? and \"工作站\"=?"),
                           {kept, thisWorkstation()}),
                 3.0);
        QCOMPARE(
            db.scalar(QStringLiteral("select count(*) from \"登录失败\" where \"名称\"=? and \"工作站\"='counter'"),
                      {kept}),
            1.0);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from \"操作日志\" where \"管理员\"=?"), {kept}), 4.0);
        // Nothing in either table holds what was typed, nor its first part.
        const QString part = QLatin1Char('%') + typed.left(6) + QLatin1Char('%');
        const double found =
            db.scalar(QStringLiteral("select count(*) from \"登录失败\" where \"名称\" like ?"), {part}) +
            db.scalar(
                QStringLiteral("select count(*) from \"操作日志\" where \"管理员\" like ? or \"修改内容\" like ?"),
                {part, part});
        QCOMPARE(found > 0, known);
    }

    // Counts kept before workstations were told apart become the names' counts everywhere.
    void upgradeKeepsTheCounts()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine);
        clsCurrentDb& s = gCurrentDb();
        s.executeScript(QStringLiteral("DROP TABLE \"登录失败\";\n") + signInFailuresTableDdl(s.engine()));
        s.ExeSql(QStringLiteral("insert into \"登录失败\" (\"名称\",\"失败次数\",\"等待到\") values ('admin', 4, 0)"));
        if (s.engine() == EngineKind::Sqlite)
            s.executeScript(QStringLiteral("PRAGMA user_version = 5"));
        else
            s.ExeSql(QStringLiteral("update \"数据库版本\" set \"版本\" = 5"));
        QCOMPARE(upgradeSchema(s), newestSchemaVersion());
        QCOMPARE(db.text(QStringLiteral("select \"工作站\" || ':' || \"失败次数\" from \"登录失败\"")),
                 QStringLiteral("*:4"));
        QCOMPARE(attemptSignIn(s, QStringLiteral("admin"), QStringLiteral("x")).waitSeconds, kLongestNameWait);
    }

    // A database made before failures were counted signs in as before.
    void databaseWithoutTheCount()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine);
        gCurrentDb().ExeSql(QStringLiteral("drop table \"登录失败\""));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(attemptSignIn(gCurrentDb(), QStringLiteral("admin"), QStringLiteral("x")).outcome,
                     Outcome::Refused);
        QCOMPARE(attemptSignIn(gCurrentDb(), QStringLiteral("admin"), QStringLiteral("kelpo")).outcome,
                 Outcome::Accepted);
    }
};

QTEST_MAIN(TestSignIn)
#include "tst_sign_in.moc"
