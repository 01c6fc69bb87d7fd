// The sign-in on a server whose operators are login roles of their own: the server checks the
// password, keeps the throttle with the figures the program had (the waits, one password check
// per wait, the owner let in while another workstation guesses, a wrong name as slow as a
// wrong password), names the workstation in the log, and keeps the operators' roles in step
// with their rows.
#include "data/action_log.h"
#include "data/operator_roles.h"
#include "data/server_sign_in.h"
#include "support/server_office.h"

#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <latch>
#include <thread>
#include <vector>

using Outcome = SignInResult::Outcome;

namespace {
const QString kPassword = QStringLiteral("Secret-pw-1");
const QString kClerk = QStringLiteral("小李");

void letTimePass(const ServerOffice& office)
{
    office.superuser()->ExeSql(QStringLiteral("update \"登录失败\" set \"等待到\"=0"));
}

double failuresOf(const ServerOffice& office, const QString& name, const QString& workstation)
{
    const RecordSet rs = office.superuser()->OpenRecordset(
        QStringLiteral("select \"失败次数\" from \"登录失败\" where \"名称\"=? and \"工作站\"=?"), {name, workstation});
    return rs.RecordCount() == 0 ? 0 : rs.number(0, 0);
}
} // namespace

class TestServerSignIn : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        if (!availableEngines().contains(QStringLiteral("postgres")))
            QSKIP("no PostgreSQL test server (CARRENTAL_TEST_PG)");
    }
    void cleanup()
    {
        forgetOperatorLogin();
        setCurrentDb(nullptr);
    }

    void outcomes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right password") << kClerk << kPassword << true;
        QTest::newRow("wrong password") << kClerk << "wrong" << false;
        QTest::newRow("unknown name") << "nobody" << kPassword << false;
        QTest::newRow("two rows with the name") << "twice" << kPassword << false;
        QTest::newRow("a name that breaks SQL") << "x'; drop table \"车辆信息\"; --" << kPassword << false;
        QTest::newRow("NUL in the name") << kClerk + QChar(u'\0') << kPassword << false;
        QTest::newRow("no password yet") << "新人"
                                         << "" << false;
    }
    void outcomes()
    {
        try {
            outcomesOf();
        } catch (const DbError& e) {
            QFAIL(qPrintable(e.message()));
        }
    }

private:
    void outcomesOf()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        ServerOffice office;
        office.addOperator(kClerk, QStringLiteral("店员"), kPassword);
        office.addOperator(QStringLiteral("twice"), QStringLiteral("店员"), kPassword);
        office.superuser()->ExeSql(QStringLiteral("insert into \"管理员信息\" (\"名称\") values ('twice'), ('新人')"));
        std::unique_ptr<clsCurrentDb> session;
        const SignInResult r = office.signIn(name, typed, &session);
        QCOMPARE(r.outcome, accepted ? Outcome::Accepted : Outcome::Refused);
        QCOMPARE(session != nullptr, accepted);
        QCOMPARE(r.adminId.has_value(), accepted);
        QCOMPARE(office.superuser()->OpenRecordset(QStringLiteral("select 1 from \"车辆信息\"")).fieldCount(), 1);
        if (accepted) {
            QCOMPARE(signedInServerRole(), QStringLiteral("店员"));
            QCOMPARE(operatorRole(*session, *r.adminId), OperatorRole::Clerk);
            // The sign-in's row names the workstation and the operator, whatever the client says.
            const RecordSet log = office.superuser()->OpenRecordset(QStringLiteral(
                "select \"管理员\", \"工作站\", \"操作\" from \"操作日志\" order by \"ID\" desc limit 1"));
            QCOMPARE(log.text(0, 0), kClerk);
            QCOMPARE(log.text(0, 1), QStringLiteral("counter-1"));
            QCOMPARE(log.text(0, 2), actionlog::signedIn);
        }
    }

private Q_SLOTS:
    // The password is good only just after a counted attempt: a guess sent straight to the
    // server, past the gate, is not even checked.
    void passwordGoodOnlyAfterTheCheck()
    {
        ServerOffice office;
        office.addOperator(kClerk, QStringLiteral("店员"), kPassword);
        const QString role = office.loginRole(kClerk);
        ServerOffice::Psql straight = office.psql(role, kPassword, QStringLiteral("select 1;\n"));
        QVERIFY2(straight.exitCode != 0 && straight.output.contains(QStringLiteral("authentication failed")),
                 qPrintable(straight.output));
        office.openWindow(kClerk);
        const ServerOffice::Psql checked =
            office.psql(role, kPassword, QStringLiteral("select cr_signed_in(false);\nselect current_user;\n"));
        QVERIFY2(checked.exitCode == 0 && checked.output.contains(role), qPrintable(checked.output));
        // A session the sign-in did not complete writes the log as itself all the same.
        office.openWindow(kClerk);
        const ServerOffice::Psql forged = office.psql(
            role, kPassword,
            QStringLiteral("insert into \"操作日志\" (\"时间\", \"管理员\", \"工作站\", \"表名\", \"操作\") values "
                           "('2001-01-01', 'boss', 'elsewhere', 'x', 'y');\nselect \"管理员\" || '|' || \"工作站\" "
                           "|| '|' || (\"时间\" > now() - interval '1 hour') from \"操作日志\" order by \"ID\" desc "
                           "limit 1;\n"));
        QVERIFY2(forged.exitCode == 0, qPrintable(forged.output));
        QCOMPARE(forged.output.trimmed(), kClerk + QStringLiteral("|(未经登录窗口)|true"));
    }

    // The log's who, when and where are the server's, through the program's own writing too.
    void logCannotBeForged()
    {
        ServerOffice office;
        office.addOperator(kClerk, QStringLiteral("店员"), kPassword);
        std::unique_ptr<clsCurrentDb> session;
        QCOMPARE(office.signIn(kClerk, kPassword, &session, QStringLiteral("柜台2")).outcome, Outcome::Accepted);
        session->ExeSql(
            QStringLiteral("insert into \"操作日志\" (\"时间\", \"管理员\", \"工作站\", \"表名\", \"操作\") "
                           "values (?, ?, ?, ?, ?)"),
            {QStringLiteral("2001-01-01 00:00:00"), QStringLiteral("boss"), QStringLiteral("elsewhere"),
             QStringLiteral("客户信息"), actionlog::saved});
        session->executeScript(QStringLiteral("SET TimeZone = 'Pacific/Kiritimati'"));
        session->ExeSql(QStringLiteral("insert into \"操作日志\" (\"表名\", \"操作\") values ('客户信息', '保存')"));
        const RecordSet log = office.superuser()->OpenRecordset(
            QStringLiteral("select \"管理员\", \"工作站\", abs(extract(epoch from \"时间\" - localtimestamp)) < 120 "
                           "from \"操作日志\" where \"操作\" = ? order by \"ID\""),
            {actionlog::saved});
        QCOMPARE(log.RecordCount(), 2);
        for (int r = 0; r < 2; ++r) {
            QCOMPARE(log.text(r, 0), kClerk);
            QCOMPARE(log.text(r, 1), QStringLiteral("柜台2"));
            QCOMPARE(log.text(r, 2), QStringLiteral("t"));
        }
    }

    void waitHoldsAcrossWorkstations()
    {
        ServerOffice office;
        office.addOperator(kClerk, QStringLiteral("店员"), kPassword);
        QCOMPARE(office.signIn(kClerk, QStringLiteral("a"), nullptr).waitSeconds, 0);
        QCOMPARE(office.signIn(kClerk, QStringLiteral("b"), nullptr).waitSeconds, 0);
        const SignInResult third = office.signIn(kClerk, QStringLiteral("c"), nullptr);
        QCOMPARE(third.outcome, Outcome::Refused);
        QCOMPARE(third.waitSeconds, 1);
        QElapsedTimer sinceThird;
        sinceThird.start();
        const SignInResult waiting = office.signIn(kClerk, kPassword, nullptr, QStringLiteral("counter-2"));
        if (sinceThird.elapsed() > 800)
            QSKIP("the machine took longer than the one-second wait between two attempts");
        QCOMPARE(waiting.outcome, Outcome::Waiting);
        // The wait doubles with the next failure, and a sign-in clears the count.
        letTimePass(office);
        QCOMPARE(office.signIn(kClerk, QStringLiteral("d"), nullptr).waitSeconds, 2);
        letTimePass(office);
        QCOMPARE(office.signIn(kClerk, kPassword, nullptr).outcome, Outcome::Accepted);
        QCOMPARE(failuresOf(office, kClerk, QStringLiteral("counter-1")), 0.0);
        // The refusals' rows in the log, one per refused attempt.
        QCOMPARE(office.superuser()
                     ->OpenRecordset(QStringLiteral("select count(*) from \"操作日志\" where \"操作\" = ?"),
                                     {actionlog::signInRefused})
                     .number(0, 0),
                 4.0);
    }

    // Attempts started together as a wait ends: one password is checked, the others wait.
    void parallelAttemptsGetOneCheck_data()
    {
        QTest::addColumn<bool>("manyWorkstations");
        QTest::newRow("one workstation") << false;
        QTest::newRow("a workstation each") << true;
    }
    void parallelAttemptsGetOneCheck()
    {
        QFETCH(bool, manyWorkstations);
        ServerOffice office;
        office.addOperator(kClerk, QStringLiteral("店员"), kPassword);
        for (const char* wrong : {"a", "b", "c"})
            office.signIn(kClerk, QString::fromLatin1(wrong), nullptr, QStringLiteral("ws-0"));
        letTimePass(office);
        constexpr int kAttempts = 10;
        std::latch ready(kAttempts);
        std::atomic<int> refused{0}, waiting{0}, other{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < kAttempts; ++i) {
            threads.emplace_back([&, i] {
                clsCurrentDb gate(office.gateLocation());
                const QString workstation = manyWorkstations ? QStringLiteral("ws-%1").arg(i) : QStringLiteral("ws-0");
                ready.arrive_and_wait();
                try {
                    const SignInResult r =
                        attemptServerSignIn(gate, kClerk, QStringLiteral("guess"), nullptr, workstation);
                    (r.outcome == Outcome::Refused ? refused : r.outcome == Outcome::Waiting ? waiting : other)++;
                } catch (const DbError&) {
                    other++;
                }
            });
        }
        for (std::thread& t : threads)
            t.join();
        QCOMPARE(refused.load(), 1);
        QCOMPARE(waiting.load(), kAttempts - 1);
        QCOMPARE(other.load(), 0);
    }

    // One workstation keeps guessing each time its wait ends; the owner at another signs in
    // within a few seconds, and the guessing workstation still waits.
    void ownerSignsInWhileAnotherWorkstationGuesses()
    {
        try {
            ownerSignsIn();
        } catch (const DbError& e) {
            QFAIL(qPrintable(e.message()));
        }
    }

private:
    void ownerSignsIn()
    {
        ServerOffice office;
        office.addOperator(kClerk, QStringLiteral("老板"), kPassword);
        for (int i = 0; i < 12; ++i) {
            letTimePass(office);
            QCOMPARE(office.signIn(kClerk, QStringLiteral("guess"), nullptr, QStringLiteral("counter")).outcome,
                     Outcome::Refused);
        }
        const SignInResult guessing = office.signIn(kClerk, kPassword, nullptr, QStringLiteral("counter"));
        QCOMPARE(guessing.outcome, Outcome::Waiting);
        QCOMPARE(guessing.waitSeconds, 30);
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<clsCurrentDb> session;
        SignInResult r = office.signIn(kClerk, kPassword, &session, QStringLiteral("office"));
        if (r.outcome == Outcome::Waiting) {
            QVERIFY2(r.waitSeconds <= kLongestNameWait, qPrintable(QString::number(r.waitSeconds)));
            QTest::qSleep(r.waitSeconds * 1000 + 50);
            r = office.signIn(kClerk, kPassword, &session, QStringLiteral("office"));
        }
        QCOMPARE(r.outcome, Outcome::Accepted);
        QVERIFY(clock.elapsed() < (kLongestNameWait + 1) * 1000);
        QCOMPARE(office.signIn(kClerk, kPassword, nullptr, QStringLiteral("counter")).outcome, Outcome::Waiting);
    }

private Q_SLOTS:
    // A wrong name costs what a wrong password costs (median of nine each, taking turns).
    void unknownNameTakesAsLong()
    {
        ServerOffice office;
        office.addOperator(kClerk, QStringLiteral("店员"), kPassword);
        QList<qint64> knownTimes, unknownTimes;
        const auto timeOne = [&](const QString& name) {
            letTimePass(office);
            clsCurrentDb gate(office.gateLocation());
            QElapsedTimer t;
            t.start();
            attemptServerSignIn(gate, name, QStringLiteral("wrong"), nullptr, QStringLiteral("counter"));
            return t.nsecsElapsed();
        };
        for (int i = 0; i < 9; ++i) {
            knownTimes << timeOne(kClerk);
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

    // The operator's login role follows his row: his group with his role, his name, his end.
    void loginRoleFollowsTheOperator()
    {
        ServerOffice office;
        const qint64 id = office.addOperator(kClerk, QStringLiteral("店员"), kPassword);
        auto db = office.superuser();
        const auto groupsOf = [&](const QString& name) {
            return db
                ->OpenRecordset(QStringLiteral("select string_agg(g.rolname, ',' order by g.rolname) from "
                                               "pg_auth_members m join pg_roles g on g.oid = m.roleid join pg_roles o "
                                               "on o.oid = m.member where o.rolname = cr_login_role(?)"),
                                {name})
                .text(0, 0);
        };
        QCOMPARE(groupsOf(kClerk), office.owner() + QStringLiteral("_店员"));
        db->ExeSql(QStringLiteral("update \"操作员权限\" set \"角色\"='店长' where \"管理员ID\"=?"), {id});
        QCOMPARE(groupsOf(kClerk), office.owner() + QStringLiteral("_店长"));
        db->ExeSql(QStringLiteral("update \"管理员信息\" set \"名称\"='李明' where \"ID\"=?"), {id});
        QCOMPARE(groupsOf(QStringLiteral("李明")), office.owner() + QStringLiteral("_店长"));
        // Renamed, he signs in with the same password.
        std::unique_ptr<clsCurrentDb> session;
        QCOMPARE(office.signIn(QStringLiteral("李明"), kPassword, &session).outcome, Outcome::Accepted);
        QCOMPARE(signedInServerRole(), QStringLiteral("店长"));
        session.reset();
        forgetOperatorLogin();
        db->ExeSql(QStringLiteral("delete from \"管理员信息\" where \"ID\"=?"), {id});
        QCOMPARE(db->OpenRecordset(QStringLiteral("select 1 from pg_roles where rolname = cr_login_role('李明')"))
                     .RecordCount(),
                 0);
        // The password hashes of the program's own sign-in are gone from the server.
        QCOMPARE(db->OpenRecordset(QStringLiteral("select count(*) from \"管理员信息\" where \"密码\" is not null"))
                     .number(0, 0),
                 0.0);
    }
};

QTEST_GUILESS_MAIN(TestServerSignIn)
#include "tst_server_sign_in.moc"
