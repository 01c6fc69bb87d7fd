// The journal a SQLite database gets: WAL on a local disk, the rollback journal on a network
// file system, where WAL's shared memory is not shared between machines.
#include "data/session.h"
#include "data/sqlite_journal.h"
#include "support/test_database.h"

#include <QTest>

class TestSqliteJournal : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void modeByFileSystem_data()
    {
        QTest::addColumn<qulonglong>("type");
        QTest::addColumn<QString>("mode");
        QTest::newRow("NFS") << qulonglong(0x6969) << QStringLiteral("DELETE");
        QTest::newRow("SMB") << qulonglong(0x517B) << QStringLiteral("DELETE");
        QTest::newRow("CIFS") << qulonglong(0xFF534D42) << QStringLiteral("DELETE");
        QTest::newRow("SMB2") << qulonglong(0xFE534D42) << QStringLiteral("DELETE");
        QTest::newRow("sshfs (FUSE)") << qulonglong(0x65735546) << QStringLiteral("DELETE");
        QTest::newRow("ext4") << qulonglong(0xEF53) << QStringLiteral("WAL");
        QTest::newRow("xfs") << qulonglong(0x58465342) << QStringLiteral("WAL");
        QTest::newRow("btrfs") << qulonglong(0x9123683E) << QStringLiteral("WAL");
        QTest::newRow("tmpfs") << qulonglong(0x01021994) << QStringLiteral("WAL");
        QTest::newRow("overlay") << qulonglong(0x794C7630) << QStringLiteral("WAL");
        QTest::newRow("unknown") << qulonglong(0) << QStringLiteral("WAL");
    }
    void modeByFileSystem()
    {
        QFETCH(qulonglong, type);
        QFETCH(QString, mode);
        QCOMPARE(QString::fromLatin1(journalModeForFileSystem(static_cast<unsigned long>(type))), mode);
    }

    // A database on this machine's disk is opened in WAL mode and stays so for every
    // connection.
    void localFileOpensInWal()
    {
        TestDatabase db;
        QVERIFY(!isNetworkFileSystemType(fileSystemTypeOf(db.location())));
        QCOMPARE(journalModePragma(db.location()), QByteArray("PRAGMA journal_mode=WAL"));
        QCOMPARE(gCurrentDb().OpenRecordset(QStringLiteral("PRAGMA journal_mode")).text(0, 0), QStringLiteral("wal"));
        QCOMPARE(db.connect()->OpenRecordset(QStringLiteral("PRAGMA journal_mode")).text(0, 0), QStringLiteral("wal"));
    }
};

QTEST_GUILESS_MAIN(TestSqliteJournal)
#include "tst_sqlite_journal.moc"
