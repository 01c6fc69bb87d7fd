// Backups and restores, through carrental-db as an office runs them: a copy taken while another
// workstation holds a write transaction is restored and compared row by row; a broken or
// foreign file is refused before anything is replaced; the program's own daily copies.
#include "data/backup.h"
#include "data/schema.h"
#include "data/session.h"
#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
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
    int code = -1;
    QString output;
};

ToolRun runTool(const QStringList& arguments,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(environment);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool(), arguments);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// Every row of every table, in key order, as text.
QStringList allRows(const QString& location)
{
    clsCurrentDb db(location);
    if (!db.isOpen())
        qFatal("cannot open %s: %s", qUtf8Printable(location), qUtf8Printable(db.openError()));
    QStringList rows;
    static const QRegularExpression createTable(QStringLiteral("CREATE TABLE \"([^\"]+)\""));
    auto it = createTable.globalMatch(schemaScript(db.engine()));
    while (it.hasNext()) {
        const QString table = it.next().captured(1);
        const RecordSet rs = db.OpenRecordset(QStringLiteral("select * from \"%1\" order by 1").arg(table));
        for (int r = 0; r < rs.RecordCount(); ++r) {
            QStringList cells{table};
            for (int c = 0; c < rs.fieldCount(); ++c)
                cells << rs.text(r, c);
            rows << cells.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// Another workstation in the middle of a change: it has inserted an insurer and not committed.
class HeldWrite
{
public:
    HeldWrite(const TestDatabase& t)
    {
        if (t.engine() == EngineKind::Sqlite) {
            m_process.start(
                QStringLiteral("python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sqlite3, sys\n"
                                "db = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=10)\n"
                                "db.execute('BEGIN IMMEDIATE')\n"
                                "db.execute('insert into \"保险公司信息\" (\"保险公司\") values (?)', ('held',))\n"
                                "print('ready', flush=True)\n"
                                "sys.stdin.readline()\n"
                                "db.execute('COMMIT')\n"),
                 t.location()});
        } else {
            m_process.start(QStringLiteral("psql"),
                            {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-At"), QStringLiteral("-v"),
                             QStringLiteral("ON_ERROR_STOP=1"), t.location()});
            m_process.write("BEGIN;\ninsert into \"保险公司信息\" (\"保险公司\") values ('held');\n"
                            "select 'ready';\n");
        }
        if (!m_process.waitForStarted())
            qFatal("the other workstation did not start");
        while (!m_process.readAllStandardOutput().contains("ready")) {
            if (!m_process.waitForReadyRead(20000))
                qFatal("the other workstation did not get its write transaction: %s",
                       m_process.readAllStandardError().constData());
        }
    }
    ~HeldWrite() { m_process.waitForFinished(20000); }
    void commit(EngineKind engine)
    {
        m_process.write(engine == EngineKind::Sqlite ? "\n" : "COMMIT;\n");
        m_process.closeWriteChannel();
        QVERIFY(m_process.waitForFinished(20000));
        QCOMPARE(m_process.exitCode(), 0);
    }

private:
    QProcess m_process;
};

// An empty database on the test server, dropped at the end.
class emptyServerDatabase
{
public:
    emptyServerDatabase()
    {
        m_name = QStringLiteral("r_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        admin().ExeSql(QStringLiteral("CREATE DATABASE \"%1\"").arg(m_name));
        QUrl url(qEnvironmentVariable("CARRENTAL_TEST_PG"));
        url.setPath(QLatin1Char('/') + m_name);
        m_location = url.toString();
    }
    ~emptyServerDatabase()
    {
        admin().ExeSql(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_name));
    }
    QString location() const { return m_location; }

private:
    static clsCurrentDb& admin()
    {
        static clsCurrentDb db(qEnvironmentVariable("CARRENTAL_TEST_PG"), clsCurrentDb::SchemaCheck::None);
        return db;
    }
    QString m_name, m_location;
};

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void copyWhileAnotherWrites()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine, true, false);
        QTemporaryDir dir;
        const QStringList before = allRows(t.location());
        const QString copy = dir.filePath(QStringLiteral("copy.bak"));
        {
            HeldWrite other(t);
            const ToolRun backup = runTool({QStringLiteral("backup"), t.location(), copy});
            QVERIFY2(backup.code == 0, qPrintable(backup.output));
            other.commit(t.engine());
        }
        QCOMPARE(allRows(t.location()).size(), before.size() + 1);
        // A second backup to the same file is refused.
        QVERIFY(runTool({QStringLiteral("backup"), t.location(), copy}).code != 0);

        // Restored into a new place: exactly the committed state when the copy was taken.
        std::unique_ptr<emptyServerDatabase> server;
        QString target = dir.filePath(QStringLiteral("restored.db"));
        if (t.engine() == EngineKind::Postgres) {
            server = std::make_unique<emptyServerDatabase>();
            target = server->location();
        }
        ToolRun restore = runTool({QStringLiteral("restore"), copy, target});
        QVERIFY2(restore.code == 0, qPrintable(restore.output));
        QCOMPARE(allRows(target), before);

        // Over the live database only when told to, and then the copy's state exactly, seen
        // by a workstation that kept its connection.
        std::unique_ptr<clsCurrentDb> workstation = t.connect();
        restore = runTool({QStringLiteral("restore"), copy, t.location()});
        QCOMPARE(restore.code, 1);
        QVERIFY2(restore.output.contains(QStringLiteral("--replace")), qPrintable(restore.output));
        QCOMPARE(allRows(t.location()).size(), before.size() + 1);
        restore = runTool({QStringLiteral("restore"), copy, t.location(), QStringLiteral("--replace")});
        QVERIFY2(restore.code == 0, qPrintable(restore.output));
        QCOMPARE(allRows(t.location()), before);
        QCOMPARE(workstation
                     ->OpenRecordset(QStringLiteral("select * from \"保险公司信息\" where \"保险公司\"=?"),
                                     {QStringLiteral("held")})
                     .RecordCount(),
                 0);
    }

    // Nothing that is not an intact copy of this system's database replaces anything.
    void restoreRefusesABrokenFile_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"garbage", "truncated", "foreign", "missing"})
            QTest::addRow("%s", kind) << QString::fromLatin1(kind);
    }
    void restoreRefusesABrokenFile()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, kind);
        TestDatabase t(engine, true, false);
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("good.bak"));
        backupDatabase(t.location(), good);
        const QString bad = dir.filePath(QStringLiteral("bad.bak"));
        QFile goodFile(good);
        QVERIFY(goodFile.open(QIODevice::ReadOnly));
        const QByteArray bytes = goodFile.readAll();
        QFile badFile(bad);
        if (kind == QLatin1String("garbage")) {
            QVERIFY(badFile.open(QIODevice::WriteOnly));
            badFile.write(QByteArray("这不是数据库").repeated(500));
        } else if (kind == QLatin1String("truncated")) {
            QVERIFY(badFile.open(QIODevice::WriteOnly));
            badFile.write(bytes.left(bytes.size() / 2));
        } else if (kind == QLatin1String("foreign")) {
            // A sound database of another kind: an empty SQLite file, or a dump of an empty
            // server database.
            if (t.engine() == EngineKind::Sqlite) {
                QVERIFY(QProcess::execute(
                            QStringLiteral("sqlite3"),
                            {bad, QStringLiteral("create table other(x); insert into other values (1);")}) == 0);
            } else {
                emptyServerDatabase empty;
                QCOMPARE(QProcess::execute(QStringLiteral("pg_dump"),
                                           {QStringLiteral("--format=custom"), QStringLiteral("--file=") + bad,
                                            QStringLiteral("--dbname=") + empty.location()}),
                         0);
            }
        }
        badFile.close();

        const QStringList before = allRows(t.location());
        QString target = dir.filePath(QStringLiteral("new.db"));
        std::unique_ptr<emptyServerDatabase> server;
        if (t.engine() == EngineKind::Postgres) {
            server = std::make_unique<emptyServerDatabase>();
            target = server->location();
        }
        for (const QString& where : {target, t.location()}) {
            const ToolRun run = runTool({QStringLiteral("restore"), bad, where, QStringLiteral("--replace")});
            QCOMPARE(run.code, 1);
            QVERIFY2(run.output.startsWith(QStringLiteral("carrental-db: ")), qPrintable(run.output));
        }
        QCOMPARE(allRows(t.location()), before);
        if (t.engine() == EngineKind::Sqlite) {
            QVERIFY(!QFile::exists(target));
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral(".part")), QStringList());
        } else {
            clsCurrentDb restored(target, clsCurrentDb::SchemaCheck::None);
            QCOMPARE(restored
                         .OpenRecordset(QStringLiteral("select count(*) from information_schema.tables where "
                                                       "table_schema = current_schema()"))
                         .number(0, 0),
                     0.0);
        }
    }

    // A server database's copies are dumps named after the time; without the PostgreSQL client
    // programs there is none, and the tool says why.
    void serverCopies()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("postgres"))
            QSKIP("a PostgreSQL server's case");
        TestDatabase t(QStringLiteral("postgres"), false, false);
        QTemporaryDir dir;
        QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
        bare.insert(QStringLiteral("PATH"), dir.path());
        const QString copy = dir.filePath(QStringLiteral("copy.dump"));
        const ToolRun run = runTool({QStringLiteral("backup"), t.location(), copy}, bare);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.output.contains(QStringLiteral("找不到 pg_dump")), qPrintable(run.output));
        QVERIFY(!QFile::exists(copy));

        const BackupOutcome now = backupNow(t.location(), dir.path(), QDateTime(QDate(2026, 2, 1), QTime(8, 0)));
        QVERIFY2(now.taken, qPrintable(now.error));
        QCOMPARE(now.file, dir.filePath(QStringLiteral("postgres-manual-20260201-080000.dump")));
        QCOMPARE(checkBackupFile(now.file, true), QString());
    }

    // The program's own copies: one a day, named by the time, thinning out with age; the copies
    // of "备份数据库" apart, the newest 30 of them kept; a killed backup's half file removed at
    // the next; a failure is reported, not thrown.
    void dailyCopies()
    {
        TestDatabase t(QStringLiteral("sqlite"), false, false);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("backup"));
        QVERIFY(QDir().mkpath(folder));
        const auto touch = [&folder](const QString& name) {
            QFile f(QDir(folder).filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        };
        for (int day = 1; day <= 31; ++day)
            touch(QStringLiteral("Data-202601%1-080000.db").arg(day, 2, 10, QLatin1Char('0')));
        touch(QStringLiteral("notes.txt"));
        touch(QStringLiteral("Data-20260131-230000.db.part"));
        touch(QStringLiteral("Data-20260131-230000.db.part-journal"));

        const QDateTime morning(QDate(2026, 2, 1), QTime(8, 15, 3));
        BackupOutcome first = dailyBackup(t.location(), folder, morning);
        QVERIFY2(first.taken && first.error.isEmpty(), qPrintable(first.error));
        QCOMPARE(first.file, QDir(folder).filePath(QStringLiteral("Data-20260201-081503.db")));
        QCOMPARE(checkBackupFile(first.file, false), QString());
        QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
        // 7 days (26 Jan - 1 Feb), the weeks' newest (25, 18, 11 Jan); the month of January is
        // already kept by the 31st.
        const QStringList kept{"Data-20260111-080000.db",
                               "Data-20260118-080000.db",
                               "Data-20260125-080000.db",
                               "Data-20260126-080000.db",
                               "Data-20260127-080000.db",
                               "Data-20260128-080000.db",
                               "Data-20260129-080000.db",
                               "Data-20260130-080000.db",
                               "Data-20260131-080000.db",
                               "Data-20260201-081503.db",
                               "notes.txt"};
        QCOMPARE(names, kept);
        QCOMPARE(first.dailyCopies, 10);
        QVERIFY(first.dailyBytes > 9);

        const BackupOutcome again = dailyBackup(t.location(), folder, morning.addSecs(3600));
        QVERIFY(!again.taken);
        QCOMPARE(again.file, first.file);
        for (int press = 0; press < 32; ++press) {
            const BackupOutcome now = backupNow(t.location(), folder, morning.addSecs(3600 + press));
            QVERIFY2(now.taken, qPrintable(now.error));
            QCOMPARE(now.manualCopies, qMin(press + 1, kBackupsKept));
            QCOMPARE(now.dailyCopies, 10);
        }
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), kept.size() + kBackupsKept);
        QVERIFY(backupSpaceText(backupNow(t.location(), folder, morning.addSecs(7200)))
                    .startsWith(QStringLiteral("每日备份 10 份 (")));

        const BackupOutcome failed =
            backupNow(t.location(), QDir(folder).filePath(QStringLiteral("notes.txt")), morning);
        QVERIFY(!failed.taken);
        QVERIFY(failed.error.contains(QStringLiteral("BackupFolder")));
    }

    // Over a year and more of daily copies: 7 days, 4 weeks, 12 months.
    void thinningOverAYear()
    {
        QList<QDate> days;
        for (QDate d(2025, 1, 1); d <= QDate(2026, 2, 1); d = d.addDays(1))
            days << d;
        QList<QDate> expected;
        for (int day = 1; day >= -5; --day) // 1 Feb back to 26 Jan
            expected << QDate(2026, 2, 1).addDays(day - 1);
        expected << QDate(2026, 1, 25) << QDate(2026, 1, 18) << QDate(2026, 1, 11);
        for (int month = 12; month >= 3; --month)
            expected << QDate(2025, month, 1).addMonths(1).addDays(-1);
        QCOMPARE(dailyCopiesKept(days), expected);
        QCOMPARE(dailyCopiesKept({}), QList<QDate>());
    }

    // A copy made by a newer program is refused before anything is written.
    void newerCopyIsRefused()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine, false, false);
        {
            clsCurrentDb db(t.location());
            if (db.engine() == EngineKind::Sqlite)
                db.executeScript(QStringLiteral("PRAGMA user_version = 999"));
            else
                db.ExeSql(QStringLiteral("update \"数据库版本\" set \"版本\" = 999"));
        }
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("newer.copy"));
        backupDatabase(t.location(), copy);
        if (t.engine() == EngineKind::Sqlite) {
            const QString target = dir.filePath(QStringLiteral("restored.db"));
            const ToolRun run = runTool({QStringLiteral("restore"), copy, target});
            QCOMPARE(run.code, 1);
            QVERIFY2(run.output.contains(QStringLiteral("新版本")), qPrintable(run.output));
            QVERIFY(!QFile::exists(target));
            return;
        }
        emptyServerDatabase target;
        const ToolRun run = runTool({QStringLiteral("restore"), copy, target.location()});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.output.contains(QStringLiteral("新版本")), qPrintable(run.output));
        clsCurrentDb db(target.location(), clsCurrentDb::SchemaCheck::None);
        QCOMPARE(db.OpenRecordset(QStringLiteral("select count(*) from information_schema.tables where table_schema = "
                                                 "current_schema()"))
                     .number(0, 0),
                 0.0);
    }
};

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
