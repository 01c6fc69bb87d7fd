// Finding the database: beside the program, the stored setting, or the operator's answer; and
// the settings file's rules.
#include "data/database_builder.h"
#include "data/engine.h"
#include "data/location.h"
#include "data/session.h"
#include "data/settings.h"
#include "support/prompt_script.h"
#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <functional>
#include <memory>

namespace {
QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}
} // namespace

class TestDatabaseLocation : public QObject
{
    Q_OBJECT
    QTemporaryDir m_program; // stands for the program folder
    QTemporaryDir m_elsewhere;
    QTemporaryDir m_home; // the user's config and data folders
    QString m_database;   // a real database outside the program folder

    QString configHome() const { return m_home.path() + QStringLiteral("/config"); }
    QString dataHome() const { return m_home.path() + QStringLiteral("/data"); }

    QString ini() const { return m_program.path() + QStringLiteral("/UserDefault.ini"); }

private Q_SLOTS:
    void initTestCase()
    {
        m_database = m_elsewhere.path() + QStringLiteral("/office.db");
        createDatabase(m_database, CreateOptions{});
        qputenv("XDG_DATA_HOME", dataHome().toUtf8());
    }
    void init()
    {
        qputenv("XDG_CONFIG_HOME", configHome().toUtf8());
        QDir(configHome()).removeRecursively();
        QDir(dataHome()).removeRecursively();
        setAppPathForTests(m_program.path());
        QFile::remove(ini());
        QFile::remove(m_program.path() + QStringLiteral("/Data.db"));
        setCurrentDb(nullptr);
    }
    void cleanup() { setAppPathForTests(m_program.path()); }
    void cleanupTestCase() { setAppPathForTests(QString()); }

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

    // A folder that does not exist is not offered.
    void missingFolderIsAskedAgain()
    {
        PromptScript prompts;
        prompts.reply(m_elsewhere.path() + QStringLiteral("/no-such-folder/Data.db"));
        prompts.reply(m_database);
        QCOMPARE(GetDataBaseFilePath(), m_database);
        QCOMPARE(prompts.count(), 0);
        QCOMPARE(prompts.inputs().size(), 2);
    }

    // Where the program folder cannot be written, the settings live in ~/.config/carrental/; a
    // file left in the doubled folder of earlier versions is still found.
    void settingsInTheUserConfigFolder()
    {
        setAppPathForTests(m_program.path() + QStringLiteral("/not-there"));
        const QString earlier = configHome() + QStringLiteral("/carrental/carrental/UserDefault.ini");
        QDir().mkpath(QFileInfo(earlier).absolutePath());
        writeFile(earlier, "[UserDefault]\nDataBaseFilePath=" + m_database.toUtf8() + "\n");
        QCOMPARE(defaultSettingsFile(), earlier);
        PromptScript prompts;
        QCOMPARE(GetDataBaseFilePath(), m_database);
        QVERIFY(prompts.inputs().isEmpty());

        QFile::remove(earlier);
        QCOMPARE(defaultSettingsFile(), configHome() + QStringLiteral("/carrental/UserDefault.ini"));
        QVERIFY(WriteIni(QStringLiteral("LoginUser"), QStringLiteral("boss")));
        QCOMPARE(ReadIni(QStringLiteral("LoginUser")), QStringLiteral("boss"));
        QVERIFY(QFile::exists(configHome() + QStringLiteral("/carrental/UserDefault.ini")));

        // Installed in a system folder: the user's folder, even where the program could write.
        setAppPathForTests(QStringLiteral("/usr/bin"));
        QCOMPARE(defaultSettingsFile(), configHome() + QStringLiteral("/carrental/UserDefault.ini"));
    }

    // Nowhere to store the location: it is used for this run, and the operator is told.
    void unstorableLocationIsReported()
    {
        setAppPathForTests(m_program.path() + QStringLiteral("/not-there"));
        const QString blocker = m_home.path() + QStringLiteral("/a-file");
        writeFile(blocker, "x");
        qputenv("XDG_CONFIG_HOME", (blocker + QStringLiteral("/config")).toUtf8());
        PromptScript prompts;
        prompts.reply(m_database);
        QCOMPARE(GetDataBaseFilePath(), m_database);
        QCOMPARE(prompts.count(), 1);
        QVERIFY(prompts.last().contains(QStringLiteral("未能保存")));
        QVERIFY(prompts.last().contains(m_database));
        QVERIFY(prompts.last().contains(QStringLiteral("下次启动时会再次询问")));
        setAppPathForTests(m_program.path());
    }

    // A configured location that does not answer (the server down, a network folder gone) is
    // kept: the operator retries or quits, and only a deliberate, confirmed choice names another
    // existing database. No local database is offered in its place.
    void unreachableStoredLocationIsKept_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("elsewhere"); // the operator ends up naming the good database
        const QString file = QStringLiteral("%1/share/Data.db").arg(m_elsewhere.path());
        const QString uri = QStringLiteral("postgresql://127.0.0.1:1/carrental");
        const QString keyValue = QStringLiteral("host=127.0.0.1 port=1 dbname=carrental");
        for (const QString& stored : {file, uri, keyValue}) {
            const QByteArray kind = stored == file ? "file" : stored == uri ? "uri" : "key=value";
            QTest::newRow(kind + " quit") << stored << QList<int>{vbQuit} << false;
            QTest::newRow(kind + " retry, quit") << stored << QList<int>{vbRetry, vbQuit} << false;
            QTest::newRow(kind + " elsewhere declined, quit")
                << stored << QList<int>{vbElsewhere, vbNo, vbQuit} << false;
            QTest::newRow(kind + " elsewhere") << stored << QList<int>{vbElsewhere, vbYes} << true;
        }
    }
    void unreachableStoredLocationIsKept()
    {
        QFETCH(QString, stored);
        QFETCH(QList<int>, answers);
        QFETCH(bool, elsewhere);
        const QByteArray settings = "[UserDefault]\nDataBaseFilePath=" + stored.toUtf8() + "\n";
        writeFile(ini(), settings);
        PromptScript prompts;
        for (int a : answers)
            prompts.answer(a);
        if (elsewhere) {
            prompts.reply(dataHome() + QStringLiteral("/carrental/Data.db")); // not there: not offered
            prompts.reply(m_database);
            QCOMPARE(GetDataBaseFilePath(), m_database);
            QCOMPARE(ReadIni(QStringLiteral("DataBaseFilePath")), m_database);
            QCOMPARE(prompts.inputs().first().text, stored);
        } else {
            QVERIFY_THROWS_EXCEPTION(ProgramEnded, GetDataBaseFilePath());
            QCOMPARE(readFile(ini()), QString::fromUtf8(settings));
        }
        const QList<PromptScript::Message>& boxes = prompts.messages();
        QCOMPARE(boxes.first().buttons, vbRetryQuitElsewhere + vbExclamation);
        QVERIFY(boxes.first().prompt.contains(ini()));
        QVERIFY(boxes.first().prompt.contains(stored));
        for (const PromptScript::Message& box : boxes)
            QVERIFY2(!box.prompt.contains(QStringLiteral("是否在此新建")), qPrintable(box.prompt));
        QVERIFY(!QFile::exists(dataHome() + QStringLiteral("/carrental/Data.db")));
        QVERIFY(!QFile::exists(stored));
        QCOMPARE(prompts.unusedAnswers(), 0);
    }

    // "重试" works once the server or the network folder is back.
    void retryWorksOnceTheDatabaseIsBack_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("network folder") << false;
        QTest::newRow("server") << true;
    }
    void retryWorksOnceTheDatabaseIsBack()
    {
        QFETCH(bool, server);
        QString stored = m_elsewhere.path() + QStringLiteral("/share/Data.db");
        std::function<void()> comeBack = [this, stored] {
            QDir().mkpath(QFileInfo(stored).absolutePath());
            QFile::copy(m_database, stored);
        };
        std::unique_ptr<TestDatabase> office;
        if (server) {
            if (!availableEngines().contains(QStringLiteral("postgres")))
                QSKIP("no PostgreSQL test server (CARRENTAL_TEST_PG)");
            const QString socketFolder = qEnvironmentVariable("CARRENTAL_TEST_PG_SOCKET_DIR");
            if (socketFolder.isEmpty())
                QSKIP("the test server's socket folder is not known (CARRENTAL_TEST_PG_SOCKET_DIR)");
            office = std::make_unique<TestDatabase>(QStringLiteral("postgres"), false, false);
            // The server is reached through a socket folder of the test's own: no socket there is
            // a server that is down; the socket linked in is the server started again.
            const QUrl url(office->location());
            const QString folder = m_home.path() + QStringLiteral("/pg");
            QDir().mkpath(folder);
            const QString socket = QStringLiteral("/.s.PGSQL.%1").arg(url.port());
            QFile::remove(folder + socket);
            stored = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
                         .arg(folder)
                         .arg(url.port())
                         .arg(url.userName(), url.path().mid(1));
            comeBack = [folder, socket, socketFolder] { QFile::link(socketFolder + socket, folder + socket); };
        }
        writeFile(ini(), "[UserDefault]\nDataBaseFilePath=" + stored.toUtf8() + "\n");
        int boxes = 0;
        PromptHandlers answering;
        answering.message = [&](const QString&, int buttons) {
            ++boxes;
            if (buttons != vbRetryQuitElsewhere + vbExclamation)
                return vbOK;
            if (boxes == 2)
                comeBack();
            return vbRetry;
        };
        const PromptHandlers previous = setPromptHandlers(answering);
        const QString found = GetDataBaseFilePath();
        setPromptHandlers(previous);
        QCOMPARE(found, stored);
        QCOMPARE(boxes, 2);
        QCOMPARE(ReadIni(QStringLiteral("DataBaseFilePath")), stored);
        clsCurrentDb db(found);
        QVERIFY2(db.isOpen(), qPrintable(db.openError()));
    }

    // An answer that is no database of ours is not stored; one already stored is shown with the
    // settings file that holds it, and the operator may give another.
    void foreignFileAtThePrompt()
    {
        const QString letter = m_elsewhere.path() + QStringLiteral("/letter.txt");
        writeFile(letter, "a letter, not a database\n");
        PromptScript prompts;
        prompts.reply(letter);
        prompts.reply(m_database);
        QCOMPARE(GetDataBaseFilePath(), m_database);
        QCOMPARE(prompts.count(), 1);
        QVERIFY(prompts.last().contains(QStringLiteral("不是本系统的数据库")));
        QCOMPARE(ReadIni(QStringLiteral("DataBaseFilePath")), m_database);
        QCOMPARE(readFile(letter), QStringLiteral("a letter, not a database\n"));
    }
    void foreignStoredLocation_data()
    {
        QTest::addColumn<bool>("another");
        QTest::newRow("gives another") << true;
        QTest::newRow("keeps it") << false;
    }
    void foreignStoredLocation()
    {
        QFETCH(bool, another);
        const QString letter = m_elsewhere.path() + QStringLiteral("/letter.txt");
        writeFile(letter, "a letter, not a database\n");
        writeFile(ini(), "[UserDefault]\nDataBaseFilePath=" + letter.toUtf8() + "\n");
        PromptScript prompts;
        prompts.answer(another ? vbYes : vbNo);
        if (another)
            prompts.reply(m_database);
        clsCurrentDb& db = gCurrentDb();
        QCOMPARE(db.isOpen(), another);
        QCOMPARE(prompts.count(), 1);
        QVERIFY(prompts.last().contains(QStringLiteral("不是本系统的数据库")));
        QVERIFY(prompts.last().contains(ini()));
        QCOMPARE(prompts.messages().first().buttons, vbYesNo + vbQuestion);
        QCOMPARE(ReadIni(QStringLiteral("DataBaseFilePath")), another ? m_database : letter);
        setCurrentDb(nullptr);
    }

    // libpq's key=value form is a server location: never a file of that name, never stored
    // with its password.
    void keyValueLocationIsAServer()
    {
        const QString typed = QStringLiteral("host=127.0.0.1 port=1 dbname=carrental user=office password=geheim");
        QVERIFY(isServerLocation(typed));
        QVERIFY(isServerLocation(QStringLiteral("  dbname = carrental")));
        QVERIFY(!isServerLocation(QStringLiteral("/home/a=b/Data.db")));
        QCOMPARE(locationForDisplay(typed), QStringLiteral("host=127.0.0.1 port=1 dbname=carrental user=office"));
        QCOMPARE(locationForDisplay(QStringLiteral("password='a b\\' c' host=x")), QStringLiteral("host=x"));
        QDir::setCurrent(m_elsewhere.path());
        PromptScript prompts;
        prompts.reply(typed);
        prompts.reply(m_database);
        QCOMPARE(GetDataBaseFilePath(), m_database);
        QCOMPARE(prompts.count(), 1);
        QVERIFY(prompts.last().contains(QStringLiteral("~/.pgpass")));
        QVERIFY(!prompts.inputs()[1].text.contains(QStringLiteral("geheim")));
        QVERIFY(!readFile(ini()).contains(QStringLiteral("geheim")));
        QVERIFY(!QFile::exists(m_elsewhere.path() + QLatin1Char('/') + typed));
    }

    // A server that does not answer says why, and the operator is asked again.
    void unreachableServerIsReported()
    {
        PromptScript prompts;
        prompts.reply(QStringLiteral("postgresql://127.0.0.1:1/carrental"));
        prompts.reply(m_database);
        QCOMPARE(GetDataBaseFilePath(), m_database);
        QCOMPARE(prompts.count(), 1);
        QVERIFY(!prompts.last().isEmpty());
        QCOMPARE(ReadIni(QStringLiteral("DataBaseFilePath")), m_database);
    }

    // A reachable server database is a location like a file: stored as typed, found again, and
    // opened by the session. Both by TCP and by the server's socket folder.
    void serverLocationIsStoredAndUsed_data()
    {
        QTest::addColumn<bool>("socket");
        QTest::newRow("tcp") << false;
        QTest::newRow("socket folder") << true;
    }
    void serverLocationIsStoredAndUsed()
    {
        QFETCH(bool, socket);
        if (!availableEngines().contains(QStringLiteral("postgres")))
            QSKIP("no PostgreSQL test server (CARRENTAL_TEST_PG)");
        const TestDatabase server(QStringLiteral("postgres"), false, false);
        QString location = server.location();
        if (socket) {
            const QString folder = qEnvironmentVariable("CARRENTAL_TEST_PG_SOCKET_DIR");
            if (folder.isEmpty())
                QSKIP("the test server's socket folder is not known (CARRENTAL_TEST_PG_SOCKET_DIR)");
            const QUrl url(location);
            location = QStringLiteral("postgresql://%1@%2?host=%3&port=%4")
                           .arg(url.userName(), url.path(), folder)
                           .arg(url.port());
        }
        QVERIFY(locationExists(location));
        PromptScript prompts;
        prompts.reply(QStringLiteral("  ") + location + QStringLiteral(" "));
        QCOMPARE(GetDataBaseFilePath(), location);
        QCOMPARE(ReadIni(QStringLiteral("DataBaseFilePath")), location);
        QCOMPARE(prompts.count(), 0);
        QCOMPARE(GetDataBaseFilePath(), location); // found again without asking
        QCOMPARE(prompts.inputs().size(), 1);
        QVERIFY(gCurrentDb().isOpen());
        QCOMPARE(gCurrentDb().engine(), EngineKind::Postgres);
        QCOMPARE(GetSqlValue(QStringLiteral("select count(*) from \"租赁模式\"")).value().toInt(), 3);
        setCurrentDb(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseLocation)
#include "tst_database_location.moc"
