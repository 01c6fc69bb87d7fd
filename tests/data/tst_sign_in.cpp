// One sign-in attempt: one Argon2id verification whatever the name, and failures counted in
// the database per name, with a wait that every workstation and a restarted program keep.
#include "data/password.h"
#include "data/session.h"
#include "data/sign_in.h"
#include "support/test_database.h"

#include <QElapsedTimer>
#include <QTest>
#include <algorithm>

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

    // Measured as well: a wrong name costs what a wrong password costs (median of five each).
    void unknownNameTakesAsLong()
    {
        TestDatabase db;
        const auto median = [](const QString& name) {
            QList<qint64> times;
            for (int i = 0; i < 5; ++i) {
                letTimePass(gCurrentDb());
                QElapsedTimer t;
                t.start();
                attemptSignIn(gCurrentDb(), name, QStringLiteral("wrong"));
                times << t.nsecsElapsed();
            }
            std::sort(times.begin(), times.end());
            return static_cast<double>(times[2]);
        };
        const double known = median(QStringLiteral("admin"));
        const double unknown = median(QStringLiteral("nobody"));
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

        // Another workstation waits too, even with the right password, which is not looked at.
        auto second = db.connect();
        const int before = passwordVerificationCount();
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
        QCOMPARE(attemptSignIn(*restarted, admin, QStringLiteral("kelpo")).outcome, Outcome::Waiting);

        // The wait doubles with the next failure, and a sign-in clears the count.
        letTimePass(*restarted);
        QCOMPARE(attemptSignIn(*restarted, admin, QStringLiteral("d")).waitSeconds, 2);
        letTimePass(*restarted);
        QCOMPARE(attemptSignIn(*restarted, admin, QStringLiteral("kelpo")).outcome, Outcome::Accepted);
        QCOMPARE(failuresOf(*restarted, admin), 0.0);
        QCOMPARE(attemptSignIn(*restarted, admin, QStringLiteral("e")).waitSeconds, 0);
        QCOMPARE(failuresOf(*restarted, QStringLiteral("other")), 1.0);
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
