// Writing a file the operator named: the office's database and its journals are never a target,
// an existing file is replaced only when asked and only when the operator may write it, and a
// failed write leaves what was there, with no temporary file beside it.
#include "data/database_builder.h"
#include "data/safe_file.h"
#include "support/unprivileged_access.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

namespace {

const QByteArray kOld = "what was there";
const QByteArray kNew = "the new paper";

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

bool writeNew(const QString& part, QString*)
{
    QFile file(part);
    return file.open(QIODevice::WriteOnly) && file.write(kNew) == kNew.size();
}

} // namespace

class TestSafeFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void targets_data()
    {
        QTest::addColumn<QString>("target"); // in a folder holding Data.db (an office database)
        QTest::addColumn<QString>("setup");  // "", "file", "readonly", "folder", "sqlite"
        QTest::addColumn<bool>("replace");
        QTest::addColumn<bool>("givenAsLocation"); // the database in use is named to the writer
        QTest::addColumn<int>("problem");
        QTest::addColumn<bool>("failingWriter");
        const int none = int(FileTargetProblem::None), exists = int(FileTargetProblem::Exists),
                  database = int(FileTargetProblem::Database), folder = int(FileTargetProblem::Folder),
                  readOnly = int(FileTargetProblem::ReadOnly);
        QTest::newRow("new file") << "a.pdf"
                                  << "" << false << true << none << false;
        QTest::newRow("the database") << "Data.db"
                                      << "" << true << true << database << false;
        QTest::newRow("the database, not named as the location") << "Data.db"
                                                                 << "" << true << false << database << false;
        QTest::newRow("the database's -wal") << "Data.db-wal"
                                             << "" << true << false << database << false;
        QTest::newRow("the database's -shm") << "Data.db-shm"
                                             << "" << true << true << database << false;
        QTest::newRow("the database's -journal") << "Data.db-journal"
                                                 << "" << true << false << database << false;
        QTest::newRow("the database by another path") << "sub/../Data.db"
                                                      << "" << true << true << database << false;
        QTest::newRow("another existing file, not asked") << "old.pdf"
                                                          << "file" << false << true << exists << false;
        QTest::newRow("another existing file, asked") << "old.pdf"
                                                      << "file" << true << true << none << false;
        QTest::newRow("another SQLite file, asked") << "other.db"
                                                    << "sqlite" << true << true << none << false;
        QTest::newRow("a read-only file, asked") << "old.pdf"
                                                 << "readonly" << true << true << readOnly << false;
        QTest::newRow("a folder") << "sub"
                                  << "folder" << true << true << folder << false;
        QTest::newRow("a failed write over a file") << "old.pdf"
                                                    << "file" << true << true << none << true;
        QTest::newRow("a failed write over a read-only file") << "old.pdf"
                                                              << "readonly" << true << true << readOnly << true;
    }
    void targets()
    {
        QFETCH(QString, target);
        QFETCH(QString, setup);
        QFETCH(bool, replace);
        QFETCH(bool, givenAsLocation);
        QFETCH(int, problem);
        QFETCH(bool, failingWriter);
        QTemporaryDir dir;
        QVERIFY(setMode(dir.path(), 0777)); // the unprivileged writer's folder too
        const QString database = dir.filePath(QStringLiteral("Data.db"));
        createDatabase(database, {});
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        const QString path = dir.filePath(target);
        if (setup == QLatin1String("file") || setup == QLatin1String("readonly"))
            put(path, kOld);
        if (setup == QLatin1String("sqlite"))
            put(path, QByteArray());
        if (!setup.isEmpty() && setup != QLatin1String("folder"))
            QVERIFY(setMode(path, setup == QLatin1String("readonly") ? 0444 : 0666));
        if (setup == QLatin1String("sqlite")) {
            sqlite3* other = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
            QCOMPARE(sqlite3_exec(other, "create table notes (t text)", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(other);
            QVERIFY(setMode(path, 0666));
        }
        const QByteArray before = contents(path);
        const QStringList filesBefore =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const QByteArray databaseBefore = contents(database);

        UnprivilegedAccess asClerk;
        const QString location = givenAsLocation ? database : QString();
        QCOMPARE(int(fileTargetProblem(path, replace, location)), problem);
        QString error;
        const auto failing = [](const QString& part, QString* why) {
            writeNew(part, why);
            *why = QStringLiteral("磁盘已满");
            return false;
        };
        const bool ok = failingWriter ? writeFileSafely(path, replace, failing, &error, location)
                                      : writeFileSafely(path, replace, writeNew, &error, location);
        QCOMPARE(ok, problem == int(FileTargetProblem::None) && !failingWriter);
        if (ok) {
            QCOMPARE(contents(path), kNew);
        } else {
            QVERIFY(!error.isEmpty());
            if (problem != int(FileTargetProblem::None))
                QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
            QCOMPARE(contents(path), before);
            QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), filesBefore);
        }
        QCOMPARE(contents(database), databaseBefore);
        QVERIFY(isOfficeDatabaseFile(database));
    }

    // A file replaced keeps its permissions: an office's shared PDF stays readable by the others.
    void replacedFileKeepsItsPermissions()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shared.pdf"));
        put(path, kOld);
        QVERIFY(setMode(path, 0664));
        const QFile::Permissions before = QFile(path).permissions();
        QString error;
        QVERIFY2(writeFileSafely(path, true, writeNew, &error), qPrintable(error));
        QCOMPARE(QFile(path).permissions(), before);
        QCOMPARE(contents(path), kNew);
    }
};

QTEST_MAIN(TestSafeFile)
#include "tst_safe_file.moc"
