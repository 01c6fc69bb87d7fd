// Finding the database when the stored place is missing, unreachable, foreign or on a server:
// what the operator is told and asked, what setting stays, and where the settings live.
#include "database_location_fixture.h"

using namespace database_location;

class TestDatabaseLocationServer : public QObject, private LocationFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setUpCase(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void cleanupTestCase() { tearDownCase(); }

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
    // opened by the session. By TCP, by the server's socket folder, and through a list of hosts
    // whose first is down (a primary's machine dead, its standby serving), in both forms.
    void serverLocationIsStoredAndUsed_data()
    {
        QTest::addColumn<bool>("socket");
        QTest::addColumn<QString>("hosts");
        QTest::newRow("tcp") << false << QString();
        QTest::newRow("socket folder") << true << QString();
        QTest::newRow("several hosts") << false << QStringLiteral("uri");
        QTest::newRow("several hosts, key=value") << false << QStringLiteral("key=value");
    }
    void serverLocationIsStoredAndUsed()
    {
        QFETCH(bool, socket);
        QFETCH(QString, hosts);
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
        const QUrl url(location);
        if (hosts == QLatin1String("uri"))
            location = QStringLiteral("postgresql://%1@127.0.0.1:1,%2:%3%4")
                           .arg(url.userName(), url.host())
                           .arg(url.port())
                           .arg(url.path());
        else if (hosts == QLatin1String("key=value"))
            location = QStringLiteral("host=127.0.0.1,%1 port=1,%2 user=%3 dbname=%4")
                           .arg(url.host())
                           .arg(url.port())
                           .arg(url.userName(), url.path().mid(1));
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

QTEST_GUILESS_MAIN(TestDatabaseLocationServer)
#include "tst_database_location_server.moc"
