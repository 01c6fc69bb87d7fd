// The two roles of an office's server: a workstation connected as the workstation role works a
// whole day (signing in, master data, renting out, settling, the log), while altering, dropping
// and rewriting the log are refused to it; tables the owner adds later are covered too.
#include "data/action_log.h"
#include "data/backup.h"
#include "data/server_roles.h"
#include "data/sign_in.h"
#include "rental/core/contract_actions.h"
#include "rental_fixture.h"
#include "support/test_database.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace rental;
using namespace fixture;

namespace {
QString asRole(const QString& location, const QString& role)
{
    QUrl url(location);
    url.setUserName(role);
    return url.toString();
}

int runRoles(const QString& location, const QString& owner, const QString& workstation, QString* output)
{
    QProcess p;
    p.start(qEnvironmentVariable("CARRENTAL_TEST_TOOLS") + QStringLiteral("/carrental-db"),
            {QStringLiteral("roles"), location, owner, workstation});
    p.waitForFinished(60000);
    *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
} // namespace

class TestWorkstationRole : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { gUserName.clear(); }

    void aDayAsTheWorkstationRole()
    {
        if (!availableEngines().contains(QStringLiteral("postgres")))
            QSKIP("no PostgreSQL test server (CARRENTAL_TEST_PG)");
        const QString suffix = QString::number(QCoreApplication::applicationPid());
        const QString owner = QStringLiteral("cr_owner_") + suffix;
        const QString clerk = QStringLiteral("cr_clerk_") + suffix;
        {
            TestDatabase server(QStringLiteral("postgres"), false, false);
            QString output;
            QCOMPARE(runRoles(server.location(), owner, clerk, &output), 0);
            // Running it again changes nothing and fails nothing.
            QVERIFY2(runRoles(server.location(), owner, clerk, &output) == 0, qPrintable(output));
            QVERIFY(runRoles(QStringLiteral("/tmp/Data.db"), owner, clerk, &output) != 0);

            auto db = std::make_unique<clsCurrentDb>(asRole(server.location(), clerk));
            QVERIFY2(db->isOpen(), qPrintable(db->openError()));
            QVERIFY(connectionWarnings(*db).isEmpty());

            // The day: a refused and an accepted sign-in, master data, a rental, its settlement.
            QCOMPARE(attemptSignIn(*db, QStringLiteral("admin"), QStringLiteral("wrong")).outcome,
                     SignInResult::Outcome::Refused);
            QCOMPARE(attemptSignIn(*db, QStringLiteral("admin"), QStringLiteral("kelpo")).outcome,
                     SignInResult::Outcome::Accepted);
            gUserName = QStringLiteral("admin");
            const Office o = addOffice(*db);
            {
                WriteTransaction tx(*db);
                db->ExeSql(QStringLiteral("insert into \"保险公司信息\" (\"保险公司\") values (?)"),
                           {QStringLiteral("平安")});
                db->ExeSql(QStringLiteral("update \"车辆信息\" set \"车辆颜色\"=? where \"车牌号码\"=?"),
                           {QStringLiteral("白"), QStringLiteral("京B45678")});
                db->ExeSql(QStringLiteral("delete from \"车辆信息\" where \"车牌号码\"=?"),
                           {QStringLiteral("京C11223")});
                writeActionLog(*db, ActionLogEntry{QStringLiteral("车辆信息"), 3, actionlog::deleted, QString(), {}});
                tx.commit();
            }
            ContractValues c = sampleContract(QStringLiteral("n1"), QStringLiteral("京A12345"), o.zhang);
            QVERIFY(rentOut(*db, c).ok());
            const qint64 id = contractId(*db, c.number);
            QVERIFY(settleContract(*db, id, sampleSettlement(c, 1000.5)).ok());
            QCOMPARE(db->OpenRecordset(QStringLiteral("select count(*) from \"操作日志\"")).number(0, 0), 5.0);
            // "备份数据库" at the counter.
            QTemporaryDir folder;
            const BackupOutcome copy =
                backupNow(asRole(server.location(), clerk), folder.path(), QDateTime::currentDateTime());
            QVERIFY2(copy.taken, qPrintable(copy.error));

            // What only the owner may do.
            const char* refused[] = {
                "ALTER TABLE \"操作日志\" DISABLE TRIGGER USER",
                "DROP TABLE \"操作日志\"",
                "DROP INDEX \"ux汽车租赁信息_出租车辆\"",
                "UPDATE \"操作日志\" SET \"操作\"='x'",
                "DELETE FROM \"操作日志\"",
                "TRUNCATE \"操作日志\"",
                "ALTER TABLE \"车辆信息\" DROP COLUMN \"押金\"",
                "CREATE TABLE \"私表\" (a integer)",
                "UPDATE \"数据库版本\" SET \"版本\"=99",
            };
            for (const char* sql : refused) {
                bool threw = false;
                try {
                    db->executeScript(QString::fromUtf8(sql));
                } catch (const DbError& e) {
                    threw = true;
                    QVERIFY2(e.message().contains(QStringLiteral("permission")) ||
                                 e.message().contains(QStringLiteral("must be owner")) ||
                                 e.message().contains(QStringLiteral("权限")),
                             qPrintable(e.message()));
                }
                QVERIFY2(threw, sql);
            }
            QCOMPARE(db->OpenRecordset(QStringLiteral("select count(*) from \"操作日志\"")).number(0, 0), 5.0);

            // The owner is warned at sign-in, and so is a superuser; a table the owner adds by a
            // later upgrade is the workstation's to read and write at once.
            auto ownerDb = std::make_unique<clsCurrentDb>(asRole(server.location(), owner));
            QVERIFY2(ownerDb->isOpen(), qPrintable(ownerDb->openError()));
            QCOMPARE(connectionWarnings(*ownerDb).size(), 1);
            QCOMPARE(connectionWarnings(*server.connect()).size(), 1);
            ownerDb->executeScript(QStringLiteral("CREATE TABLE \"新表\" (\"ID\" INTEGER GENERATED BY DEFAULT AS "
                                                  "IDENTITY PRIMARY KEY, \"名称\" VARCHAR)"));
            QCOMPARE(db->ExeSql(QStringLiteral("insert into \"新表\" (\"名称\") values (?)"), {QStringLiteral("x")}),
                     1);
            QCOMPARE(db->ExeSql(QStringLiteral("delete from \"新表\"")), 1);
            db.reset();
            ownerDb.reset();
        }
        clsCurrentDb admin(qEnvironmentVariable("CARRENTAL_TEST_PG"), clsCurrentDb::SchemaCheck::None);
        for (const QString& role : {clerk, owner})
            admin.executeScript(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(role));
    }
};

QTEST_GUILESS_MAIN(TestWorkstationRole)
#include "tst_workstation_role.moc"
