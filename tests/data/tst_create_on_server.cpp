// carrental-db on a PostgreSQL server: an empty server database gets the tables, the modes,
// the administrator and the demo office; one that has them already is left alone, and a
// location with a password in it is refused before anything is written.
#include "data/password.h"
#include "data/session.h"
#include "support/test_database.h"

#include <QProcess>
#include <QTest>
#include <QUrl>
#include <QUuid>

namespace {
QString tool()
{
    return qEnvironmentVariable("CARRENTAL_TEST_TOOLS") + QStringLiteral("/carrental-db");
}

struct ToolRun
{
    int exitCode = -1;
    QString output;
};

ToolRun runTool(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool(), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}
} // namespace

class TestCreateOnServer : public QObject
{
    Q_OBJECT
    QString m_database;
    QString m_location;

private Q_SLOTS:
    void init()
    {
        if (!availableEngines().contains(QStringLiteral("postgres")))
            QSKIP("no PostgreSQL test server (CARRENTAL_TEST_PG)");
        if (!QFile::exists(tool()))
            QSKIP("carrental-db is not built beside the tests (CARRENTAL_TEST_TOOLS)");
        m_database = QStringLiteral("c_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        clsCurrentDb admin(qEnvironmentVariable("CARRENTAL_TEST_PG"), clsCurrentDb::SchemaCheck::None);
        QVERIFY(admin.isOpen());
        admin.ExeSql(QStringLiteral("CREATE DATABASE \"%1\"").arg(m_database));
        QUrl url(qEnvironmentVariable("CARRENTAL_TEST_PG"));
        url.setPath(QLatin1Char('/') + m_database);
        m_location = url.toString();
    }
    void cleanup()
    {
        if (m_database.isEmpty())
            return;
        clsCurrentDb admin(qEnvironmentVariable("CARRENTAL_TEST_PG"), clsCurrentDb::SchemaCheck::None);
        admin.ExeSql(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_database));
        m_database.clear();
    }

    void createsTheDemoOfficeOnce()
    {
        const ToolRun first = runTool({QStringLiteral("create"), m_location, QStringLiteral("--demo")});
        QVERIFY2(first.exitCode == 0, qPrintable(first.output));
        clsCurrentDb db(m_location);
        QVERIFY2(db.isOpen(), qPrintable(db.openError()));
        const auto count = [&](const char* table) {
            return db.OpenRecordset(QStringLiteral("select count(*) from \"%1\"").arg(QString::fromUtf8(table)))
                .number(0, 0);
        };
        QCOMPARE(count("租赁模式"), 3.0);
        QCOMPARE(count("车辆信息"), 20.0);
        QCOMPARE(count("客户信息"), 30.0);
        QCOMPARE(count("车库信息"), 24.0);
        QVERIFY(count("汽车租赁信息") > 0);
        const RecordSet admin = db.OpenRecordset(QStringLiteral("select \"密码\" from \"管理员信息\" where \"名称\"=?"),
                                                 {QStringLiteral("admin")});
        QCOMPARE(admin.RecordCount(), 1);
        QVERIFY(verifyPassword(admin.text(0, 0), QStringLiteral("kelpo")));

        // A second run finds the tables and changes nothing.
        const ToolRun second = runTool({QStringLiteral("create"), m_location});
        QCOMPARE(second.exitCode, 1);
        QVERIFY2(second.output.contains(QStringLiteral("已经有本系统的表")), qPrintable(second.output));
        QCOMPARE(count("车辆信息"), 20.0);
    }

    void passwordInTheLocationIsRefused()
    {
        QUrl url(m_location);
        url.setPassword(QStringLiteral("geheim"));
        const ToolRun run = runTool({QStringLiteral("create"), url.toString()});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains(QStringLiteral("~/.pgpass")), qPrintable(run.output));
        QVERIFY(!run.output.contains(QStringLiteral("geheim")));
        clsCurrentDb db(m_location, clsCurrentDb::SchemaCheck::None);
        QCOMPARE(db.OpenRecordset(QStringLiteral("select count(*) from information_schema.tables where "
                                                 "table_schema = 'public'"))
                     .number(0, 0),
                 0.0);
    }
};

QTEST_GUILESS_MAIN(TestCreateOnServer)
#include "tst_create_on_server.moc"
