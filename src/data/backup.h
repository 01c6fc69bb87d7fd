#pragma once
// Copies of the database and getting one back. A SQLite file is copied with SQLite's online
// backup, which reads one consistent state while other workstations keep writing; a PostgreSQL
// database is dumped with pg_dump in its custom format. A copy is written under a temporary
// name and renamed when complete, so a failed backup leaves no half file behind.
#include <QDateTime>
#include <QList>
#include <QString>

// Copies the database at location (a file or a postgresql:// URI) to the new file
// destination. Throws DbError; an existing destination is never overwritten.
void backupDatabase(const QString& location, const QString& destination);

// Puts the copy back at location. The copy is checked first (it must be intact, hold this
// system's tables and be of a version this program can open); an existing database is replaced
// only when replace is set, and then in one transaction. Throws DbError, having changed nothing.
void restoreDatabase(const QString& backup, const QString& location, bool replace);

// Why the file is not an intact copy of this system's database; empty when it is.
QString checkBackupFile(const QString& backup, bool server);

// The folder the program backs up into: the setting BackupFolder when there is one, else a
// folder "backup" beside the database file (for a server database, beside the program).
inline constexpr const char* kBackupFolderKey = "BackupFolder";
// Copies taken by "备份数据库" ("Data-manual-20260201-081503.db"): the newest this many stay.
inline constexpr int kBackupsKept = 30;
QString backupFolderFor(const QString& location);

struct BackupOutcome
{
    bool taken = false; // a new copy was written
    QString file;       // the new copy, or the one already taken today
    QString error;      // empty unless the backup failed
    // What the folder holds of this database's copies afterwards: daily and manual ones.
    int dailyCopies = 0, manualCopies = 0;
    qint64 dailyBytes = 0, manualBytes = 0;
};

// A copy now, named after the database and the time, into folder, kept apart from the daily
// ones: only the newest `keep` of these stay. A copy left half-written by a backup that was
// killed is removed first. Never throws.
BackupOutcome backupNow(const QString& location, const QString& folder, const QDateTime& now, int keep = kBackupsKept);
// The copy of the day ("Data-20260201-081503.db"), unless the folder already holds one of
// now's day. The daily copies thin out with age: one a day for the newest 7 days, one a week
// for the newest 4 weeks, one a month for the newest 12 months.
BackupOutcome dailyBackup(const QString& location, const QString& folder, const QDateTime& now);
// Of daily copies taken on these days, the days whose copies stay.
QList<QDate> dailyCopiesKept(QList<QDate> days);
// "每日备份 7 份 (12.3 MB), 手动备份 2 份 (3.5 MB)": what the folder holds, to be told.
QString backupSpaceText(const BackupOutcome& outcome);
