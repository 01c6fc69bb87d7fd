// Opening a database file: nothing is written into a file before it has been found to be one of
// this system's databases, and each thing that can be wrong with the file's place gets its own
// message saying what to fix.
#include "data/backup.h"
#include "data/database_builder.h"
#include "data/session.h"
#include "support/unprivileged_access.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <sys/mount.h>

namespace {

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray("<missing>");
}

// Another program's SQLite database, in the rollback journal mode.
void makeForeignDatabase(const QString& path)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("create table notes (id integer primary key, body text)")));
        QVERIFY(q.exec(QStringLiteral("insert into notes (body) values ('kept as it is')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
}

// Statements run on a file through Qt's own driver, as another program would.
void runOn(const QString& path, const QStringList& statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& statement : statements)
            QVERIFY2(q.exec(statement), qPrintable(statement));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file system of 1 MiB (or the size given), filled to the last byte; unmounted again at the end.
class FullDisk
{
public:
    explicit FullDisk(const QString& folder, const char* size = "size=1m") : m_folder(folder)
    {
        QDir().mkpath(folder);
        m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, size) == 0;
    }
    ~FullDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    void fill() const
    {
        QFile filler(m_folder + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(4096, '\0');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }

private:
    QString m_folder;
    bool m_mounted = false;
};

} // namespace

class TestOpening : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    QString ourDatabase(const QString& name) const
    {
        const QString path = m_dir.filePath(name);
        createDatabase(path, CreateOptions{});
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(setMode(m_dir.path(), 0755));
    }

    void filesThatAreNotOursStayUntouched_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        const QString notOurs = QStringLiteral("不是本系统的数据库");
        QTest::newRow("another program's SQLite database") << "foreign" << notOurs;
        QTest::newRow("an empty file") << "empty" << notOurs;
        QTest::newRow("a text file") << "text" << notOurs;
        QTest::newRow("only a table of the same name") << "same name" << notOurs;
        QTest::newRow("a newer program's database") << "newer" << QStringLiteral("比本程序新");
    }
    void filesThatAreNotOursStayUntouched()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString path = m_dir.filePath(kind + QStringLiteral(".db"));
        if (kind == QStringLiteral("foreign"))
            makeForeignDatabase(path);
        else if (kind == QStringLiteral("same name"))
            runOn(path, {QStringLiteral("create table \"管理员信息\" (\"ID\" integer primary key, \"名称\" text, "
                                        "\"密码\" text)")});
        else if (kind == QStringLiteral("newer"))
            runOn(ourDatabase(QStringLiteral("newer.db")),
                  {QStringLiteral("pragma journal_mode=delete"), QStringLiteral("pragma user_version=999")});
        else
            writeFile(path, kind == QStringLiteral("empty") ? QByteArray() : QByteArray("a letter, not a database\n"));
        const QByteArray before = contentOf(path);
        const qint64 size = QFileInfo(path).size();
        {
            clsCurrentDb db(path);
            QVERIFY(!db.isOpen());
            QVERIFY2(db.openError().contains(reason), qPrintable(db.openError()));
            // Neither does a tool that only upgrades or checks write into it.
            clsCurrentDb tool(path, clsCurrentDb::SchemaCheck::TablesOnly);
            QVERIFY(!tool.isOpen());
        }
        QCOMPARE(contentOf(path), before);
        QCOMPARE(QFileInfo(path).size(), size);
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
        QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
    }

    void ourDatabaseGetsItsJournal()
    {
        const QString path = ourDatabase(QStringLiteral("ours.db"));
        clsCurrentDb db(path);
        QVERIFY2(db.isOpen(), qPrintable(db.openError()));
        QVERIFY(!db.isReadOnly());
        QCOMPARE(db.OpenRecordset(QStringLiteral("pragma journal_mode")).text(0, 0), QStringLiteral("wal"));
    }

    void missingFolder()
    {
        clsCurrentDb db(m_dir.filePath(QStringLiteral("no such folder/Data.db")));
        QVERIFY(!db.isOpen());
        QVERIFY2(db.openError().startsWith(QStringLiteral("数据库所在的文件夹")) &&
                     db.openError().contains(QStringLiteral("不存在")),
                 qPrintable(db.openError()));
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("no such folder"))));
    }

    // create writes under another name and renames the finished file into place: one killed
    // part way leaves nothing at the location, and the next create makes it.
    void killedCreateLeavesNothing()
    {
        const QString folder = m_dir.filePath(QStringLiteral("killed"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/Data.db");
        QProcess create;
        create.start(qEnvironmentVariable("CARRENTAL_TEST_TOOLS") + QStringLiteral("/carrental-db"),
                     {QStringLiteral("create"), path, QStringLiteral("--demo")});
        QVERIFY(create.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        const auto inFolder = [&] { return QDir(folder).entryList(QDir::Files | QDir::Hidden); };
        while (inFolder().isEmpty() && create.state() == QProcess::Running && waited.elapsed() < 20000)
            QThread::usleep(200);
        QVERIFY2(create.state() == QProcess::Running, "create ended before it could be killed");
        QVERIFY(!QFileInfo::exists(path));
        ::kill(static_cast<pid_t>(create.processId()), SIGKILL);
        QVERIFY(create.waitForFinished());
        QVERIFY(!QFileInfo::exists(path));
        createDatabase(path, CreateOptions{});
        QVERIFY(clsCurrentDb(path).isOpen());
        // A finished create leaves only the database.
        const QString other = m_dir.filePath(QStringLiteral("clean"));
        QVERIFY(QDir().mkpath(other));
        createDatabase(other + QStringLiteral("/Data.db"), CreateOptions{});
        QCOMPARE(QDir(other).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Data.db")});
    }

    // The journal lives beside the file: a folder that cannot be written is said to be the
    // trouble, not the file.
    void readOnlyFolder()
    {
        const QString folder = m_dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/Data.db");
        createDatabase(path, CreateOptions{});
        QVERIFY(setMode(path, 0666));
        QVERIFY(setMode(folder, 0555));
        const QByteArray before = contentOf(path);
        {
            UnprivilegedAccess nobody;
            clsCurrentDb db(path);
            QVERIFY(!db.isOpen());
            QVERIFY2(db.openError().contains(QStringLiteral("不允许写入")), qPrintable(db.openError()));
        }
        QCOMPARE(contentOf(path), before);
        QVERIFY(setMode(folder, 0755));
    }

    // A write-protected file opens for reading and says so; every change is refused.
    void readOnlyFile()
    {
        const QString folder = m_dir.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/Data.db");
        createDatabase(path, CreateOptions{});
        QVERIFY(setMode(folder, 0777));
        QVERIFY(setMode(path, 0444));
        const QByteArray before = contentOf(path);
        {
            UnprivilegedAccess nobody;
            clsCurrentDb db(path);
            QVERIFY2(db.isOpen(), qPrintable(db.openError()));
            QVERIFY(db.isReadOnly());
            QCOMPARE(db.OpenRecordset(QStringLiteral("select count(*) from \"管理员信息\"")).number(0, 0), 1.0);
            QVERIFY_THROWS_EXCEPTION(DbError, db.ExeSql(QStringLiteral("delete from \"管理员信息\"")));
        }
        QCOMPARE(contentOf(path), before);
    }

    // The disk filling up during the day: a save and a backup say so in Chinese, and what to do.
    void diskFillsWhileWorking()
    {
        const QString source = ourDatabase(QStringLiteral("to-fill.db"));
        FullDisk disk(m_dir.filePath(QStringLiteral("filling")), "size=4m");
        if (!disk.mounted())
            QSKIP("mounting a small file system needs root");
        const QString path = m_dir.filePath(QStringLiteral("filling/Data.db"));
        QVERIFY(QFile::copy(source, path));
        clsCurrentDb db(path);
        QVERIFY2(db.isOpen(), qPrintable(db.openError()));
        disk.fill();
        QString message;
        try {
            for (int i = 0; i < 50; ++i) {
                WriteTransaction tx(db);
                db.ExeSql(QStringLiteral("insert into \"保险公司信息\" (\"保险公司\") values (?)"),
                          {QString(100000, QLatin1Char('x'))});
                tx.commit();
            }
        } catch (const DbError& e) {
            message = e.message();
        }
        QVERIFY2(message.startsWith(QStringLiteral("磁盘已满")) && message.contains(QStringLiteral("腾出空间")),
                 qPrintable(message));
        const BackupOutcome copy = backupNow(path, m_dir.filePath(QStringLiteral("filling/backup")),
                                             QDateTime(QDate(2026, 2, 1), QTime(8, 0)));
        QVERIFY(!copy.taken);
        QVERIFY2(copy.error.contains(QStringLiteral("腾出空间")) || copy.error.contains(QStringLiteral("BackupFolder")),
                 qPrintable(copy.error));
    }

    void fullDisk()
    {
        const QString source = ourDatabase(QStringLiteral("to-copy.db"));
        FullDisk disk(m_dir.filePath(QStringLiteral("disk")));
        if (!disk.mounted())
            QSKIP("mounting a small file system needs root");
        const QString path = m_dir.filePath(QStringLiteral("disk/Data.db"));
        QVERIFY(QFile::copy(source, path));
        disk.fill();
        const QByteArray before = contentOf(path);
        {
            clsCurrentDb db(path);
            QVERIFY(!db.isOpen());
            QVERIFY2(db.openError().contains(QStringLiteral("磁盘已满")), qPrintable(db.openError()));
        }
        QCOMPARE(contentOf(path), before);
    }
};

QTEST_MAIN(TestOpening)
#include "tst_opening.moc"
