// Finding the database: beside the program, the stored setting, or the operator's answer; and
// the settings file's rules.
#include "database_location_fixture.h"

using namespace database_location;

class TestDatabaseLocation : public QObject, private LocationFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setUpCase(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void cleanupTestCase() { tearDownCase(); }

    void besideTheProgramWins()
    {
        QFile::copy(m_database, m_program.path() + QStringLiteral("/Data.db"));
        writeFile(ini(), "[UserDefault]\nDataBaseFilePath=" + m_database.toUtf8() + "\n");
        PromptScript prompts;
        QCOMPARE(GetDataBaseFilePath(), m_program.path() + QStringLiteral("/Data.db"));
        QVERIFY(prompts.inputs().isEmpty());
        QCOMPARE(readFile(ini()), QString("[UserDefault]\nDataBaseFilePath=" + m_database + "\n"));
    }

    void storedPathIsUsedTrimmed()
    {
        writeFile(ini(), "[UserDefault]\nDataBaseFilePath=   " + m_database.toUtf8() + "  \n");
        PromptScript prompts;
        QCOMPARE(GetDataBaseFilePath(), m_database);
        QVERIFY(prompts.inputs().isEmpty());
    }

    void promptRepeatsThenStoresTrimmedReply()
    {
        PromptScript prompts;
        prompts.reply(QStringLiteral("/still/not/here.db"));
        prompts.reply(QStringLiteral("  ") + m_database + QStringLiteral("  "));
        QCOMPARE(GetDataBaseFilePath(), m_database);
        QCOMPARE(prompts.inputs().size(), 2);
        QCOMPARE(prompts.inputs()[0].prompt, QStringLiteral("程序同一目录下没有对应数据库,请输入数据位置!"));
        QCOMPARE(prompts.inputs()[0].title, QStringLiteral("-设计制作Tavrel演示版本"));
        // The sample: a path in the user's data folder.
        QCOMPARE(prompts.inputs()[0].text, dataHome() + QStringLiteral("/carrental/Data.db"));
        QCOMPARE(prompts.inputs()[1].text, QStringLiteral("/still/not/here.db"));
        QCOMPARE(ReadIni(QStringLiteral("DataBaseFilePath")), m_database);
        QVERIFY(readFile(ini()).contains(QStringLiteral("DataBaseFilePath=") + m_database + QLatin1Char('\n')));
    }

    void cancelEndsTheProgram_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancel") << true;
        QTest::newRow("empty reply") << false;
    }
    void cancelEndsTheProgram()
    {
        QFETCH(bool, cancel);
        PromptScript prompts;
        prompts.reply(cancel ? std::nullopt : std::optional<QString>(QStringLiteral("   ")));
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, GetDataBaseFilePath());
        QCOMPARE(prompts.endings(), 1);
        QVERIFY(!QFile::exists(ini()));
    }

    void readIniDefaults()
    {
        // Absent key with a default: written and returned as it stands.
        QCOMPARE(ReadIni(QStringLiteral("LoginUser"), QStringLiteral(" admin ")), QStringLiteral(" admin "));
        QVERIFY(readFile(ini()).contains(QStringLiteral("LoginUser= admin ")));
        // Present but empty: the default again.
        writeFile(ini(), "[Other]\nKey=x\n[UserDefault]\nKey=\n");
        QCOMPARE(ReadIni(QStringLiteral("Key"), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(readFile(ini()), QStringLiteral("[Other]\nKey=x\n[UserDefault]\nKey=d\n"));
        // Present: trimmed; other sections are not read.
        writeFile(ini(), "[Other]\nKey=wrong\n[UserDefault]\nkey=  中文 路径  \n");
        QCOMPARE(ReadIni(QStringLiteral("Key")), QStringLiteral("中文 路径"));
        QCOMPARE(ReadIni(QStringLiteral("Absent")), QString());
        WriteIni(QStringLiteral("Key"), QStringLiteral("new"));
        QCOMPARE(readFile(ini()), QStringLiteral("[Other]\nKey=wrong\n[UserDefault]\nKey=new\n"));
    }

    // A file that opens but is no database of this system gets one clear message, and the
    // next use after ClearSession searches again.
    void foreignFileIsReportedOnce_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text file") << QByteArray("hello, not a database\n");
        QTest::newRow("other sqlite") << QByteArray();
    }
    void foreignFileIsReportedOnce()
    {
        QFETCH(QByteArray, content);
        const QString beside = m_program.path() + QStringLiteral("/Data.db");
        if (content.isEmpty()) {
            QFile::copy(m_database, beside);
            clsCurrentDb raw(beside);
            raw.ExeSql(QStringLiteral("drop table \"管理员信息\""));
        } else {
            writeFile(beside, content);
        }
        PromptScript prompts;
        clsCurrentDb& db = gCurrentDb();
        QVERIFY(!db.isOpen());
        QCOMPARE(prompts.count(), 1);
        QVERIFY(prompts.last().contains(QStringLiteral("不是本系统的数据库")));
        QVERIFY_THROWS_EXCEPTION(DbError, db.OpenRecordset(QStringLiteral("select 1")));
        QCOMPARE(prompts.count(), 1);

        ClearSession();
        QFile::remove(beside);
        writeFile(ini(), "[UserDefault]\nDataBaseFilePath=" + m_database.toUtf8() + "\n");
        QVERIFY(gCurrentDb().isOpen());
        QCOMPARE(gCurrentDb().location(), m_database);
        setCurrentDb(nullptr);
    }

    // A password never reaches the settings file: a location that carries one is refused with
    // a message that says where the password belongs, and the operator is asked again.
    void serverLocationWithPasswordIsRefused_data()
    {
        QTest::addColumn<QString>("location");
        QTest::newRow("user info") << QStringLiteral("postgresql://office:geheim@127.0.0.1:1/carrental");
        QTest::newRow("parameter") << QStringLiteral("postgres://127.0.0.1:1/carrental?password=geheim");
        QTest::newRow("key=value") << QStringLiteral("host=127.0.0.1 port=1 password=geheim dbname=carrental");
        QTest::newRow("percent-encoded key") << QStringLiteral("postgresql://127.0.0.1:1/carrental?%70assword=geheim");
        QTest::newRow("key=value, escaped blank")
            << QStringLiteral("host=127.0.0.1 port=1 user=cr_clerk password=geh\\ eim dbname=carrental");
        QTest::newRow("several hosts") << QStringLiteral(
            "postgresql://office:geheim@127.0.0.1:1,127.0.0.2:2/carrental");
        QTest::newRow("several hosts, key=value")
            << QStringLiteral("host=127.0.0.1,127.0.0.2 port=1,2 password=geheim dbname=carrental");
    }
    void serverLocationWithPasswordIsRefused()
    {
        QFETCH(QString, location);
        QVERIFY(!locationExists(location));
        QVERIFY(serverLocationProblem(location).contains(QStringLiteral("~/.pgpass")));
        clsCurrentDb direct(location);
        QVERIFY(!direct.isOpen());
        QVERIFY(direct.openError().contains(QStringLiteral("密码")));

        writeFile(ini(), "[UserDefault]\nDataBaseFilePath=" + location.toUtf8() + "\n");
        PromptScript prompts;
        prompts.reply(location);
        prompts.reply(m_database);
        QCOMPARE(GetDataBaseFilePath(), m_database);
        // Once for the stored location, once for the typed one.
        QCOMPARE(prompts.count(), 2);
        QVERIFY(prompts.last().contains(QStringLiteral("~/.pgpass")));
        QCOMPARE(prompts.inputs().size(), 2);
        QVERIFY(!readFile(ini()).contains(QStringLiteral("geheim")));
        // The repeated question shows the location without its password.
        QVERIFY(!prompts.inputs()[1].text.contains(QStringLiteral("geheim")));
        QCOMPARE(prompts.inputs()[1].text, locationForDisplay(location));
    }

    // The display form comes from libpq's own reading: every form it takes a password in, and
    // its other hidden options, are left out; what it cannot read is not shown at all.
    void passwordIsLeftOutWhenShown_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("shown");
        const auto row = [](const char* name, const char* location, const char* shown) {
            QTest::newRow(name) << QString::fromUtf8(location) << QString::fromUtf8(shown);
        };
        row("user info", "postgresql://office:geheim@server/carrental", "postgresql://office@server/carrental");
        row("only parameter", "postgres://server/carrental?password=geheim", "postgres://server/carrental");
        row("among parameters", "postgresql://server/carrental?port=5433&password=geheim&sslmode=require",
            "postgresql://server:5433/carrental?sslmode=require");
        row("percent-encoded key", "postgresql://server/carrental?%70assword=geheim", "postgresql://server/carrental");
        row("percent-encoded value", "postgresql://office:ge%68eim@server/carrental",
            "postgresql://office@server/carrental");
        row("key not libpq's", "postgresql://server/carrental?PASSWORD=geheim", "(无法解析的服务器位置)");
        row("key=value", "host=db1 user=cr_clerk password=geheim dbname=carrental",
            "host=db1 dbname=carrental user=cr_clerk");
        row("key=value, escaped blank", "user=cr_clerk password=geh\\ eim", "user=cr_clerk");
        row("key=value, quoted", "password='geh\\' eim' host=x", "host=x");
        row("key=value, blank in a kept value", "host=x password=geheim application_name='front desk'",
            "host=x application_name='front desk'");
        row("several hosts", "postgresql://office:geheim@db1:5432,db2:5433/carrental?target_session_attrs=read-write",
            "postgresql://office@db1:5432,db2:5433/carrental?target_session_attrs=read-write");
        row("several hosts, key=value", "host=db1,db2 port=5432,5433 password=geheim dbname=carrental",
            "host=db1,db2 port=5432,5433 dbname=carrental");
        row("socket folder", "postgresql://office:geheim@/carrental?host=/run/pg",
            "postgresql://office@/carrental?host=/run/pg");
        row("key password", "postgresql://server/carrental?sslpassword=geheim", "postgresql://server/carrental");
        row("unreadable key=value", "host=x password='geheim", "(无法解析的服务器位置)");
        row("no password", "postgresql://office@server:5433/carrental?host=/run/pg",
            "postgresql://office@server:5433/carrental?host=/run/pg");
        row("file path kept", "/home/a:b@c/Data.db", "/home/a:b@c/Data.db");
    }
    void passwordIsLeftOutWhenShown()
    {
        QFETCH(QString, location);
        QFETCH(QString, shown);
        QCOMPARE(locationForDisplay(location), shown);
        QVERIFY(!shown.contains(QStringLiteral("geheim")) && !shown.contains(QStringLiteral("eim'")));
        // The form shown names the same server, and holds nothing libpq would take for a secret.
        QVERIFY(!locationHoldsSecret(shown));
        if (locationCanBeShown(location) && location.contains(QStringLiteral("geheim")))
            QVERIFY2(serverLocationProblem(shown).isEmpty(), qPrintable(serverLocationProblem(shown)));
    }

    // A reply naming a file that is not there, in a folder that is (or the program's own data
    // folder), is offered as the place for a new database.
    void missingFileOffersNewDatabase_data()
    {
        QTest::addColumn<bool>("sample");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("vehicles"); // -1: no database made, the operator is asked again
        QTest::newRow("demo office") << false << QList<int>{vbYes, vbYes} << 1;
        QTest::newRow("empty") << false << QList<int>{vbYes, vbNo} << 0;
        QTest::newRow("declined") << false << QList<int>{vbNo} << -1;
        QTest::newRow("sample path, folder made") << true << QList<int>{vbYes, vbNo} << 0;
    }
    void missingFileOffersNewDatabase()
    {
        QFETCH(bool, sample);
        QFETCH(QList<int>, answers);
        QFETCH(int, vehicles);
        const QString fresh =
            sample ? dataHome() + QStringLiteral("/carrental/Data.db") : m_elsewhere.path() + QStringLiteral("/new.db");
        QFile::remove(fresh);
        PromptScript prompts;
        for (int a : answers)
            prompts.answer(a);
        prompts.reply(fresh);
        prompts.reply(m_database);
        const QString result = GetDataBaseFilePath();
        QCOMPARE(prompts.messages().first().buttons, vbYesNo + vbQuestion);
        QVERIFY(prompts.messages().first().prompt.contains(fresh));
        if (vehicles < 0) {
            QCOMPARE(result, m_database);
            QVERIFY(!QFile::exists(fresh));
            QCOMPARE(prompts.inputs().size(), 2);
            return;
        }
        QCOMPARE(result, fresh);
        QCOMPARE(prompts.inputs().size(), 1);
        QCOMPARE(ReadIni(QStringLiteral("DataBaseFilePath")), fresh);
        QVERIFY(gCurrentDb().isOpen());
        const int count = GetSqlValue(QStringLiteral("select count(*) from \"车辆信息\"")).value().toInt();
        QCOMPARE(count > 0 ? 1 : 0, vehicles);
        QCOMPARE(GetSqlValue(QStringLiteral("select count(*) from \"管理员信息\"")).value().toInt() > 0, true);
        setCurrentDb(nullptr);
        QFile::remove(fresh);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseLocation)
#include "tst_database_location.moc"
