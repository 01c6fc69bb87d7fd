#pragma once
// Copies of the database and getting one back. A SQLite file is copied with SQLite's online
// backup, which reads one consistent state while other workstations keep writing; a PostgreSQL
// database is dumped with pg_dump in its custom format. A copy is written under a temporary
// name and renamed when complete, so a failed backup leaves no half file behind.
#include <QDateTime>
#include <QString>

// Copies the database at location (a file or a postgresql:// URI) to the new file
// destination. Throws DbError; an existing destination is never overwritten.
void backupDatabase(const QString& location, const QString& destination);

// Puts the copy back at location. The copy is checked first (it must be intact and hold this
// system's tables); an existing database is replaced only when replace is set, and then in one
// transaction. Throws DbError, having changed nothing.
void restoreDatabase(const QString& backup, const QString& location, bool replace);

// Why the file is not an intact copy of this system's database; empty when it is.
QString checkBackupFile(const QString& backup, bool server);

// The folder the program backs up into: the setting BackupFolder when there is one, else a
// folder "backup" beside the database file (for a server database, beside the program).
inline constexpr const char* kBackupFolderKey = "BackupFolder";
inline constexpr int kBackupsKept = 30;
QString backupFolderFor(const QString& location);

struct BackupOutcome
{
    bool taken = false; // a new copy was written
    QString file;       // the new copy, or the one already taken today
    QString error;      // empty unless the backup failed
};

// A copy now, named after the database and the time, into folder; only the newest `keep`
// copies of this database stay there. Never throws.
BackupOutcome backupNow(const QString& location, const QString& folder, const QDateTime& now, int keep = kBackupsKept);
// As backupNow, unless the folder already holds a copy taken on now's day.
BackupOutcome dailyBackup(const QString& location, const QString& folder, const QDateTime& now,
                          int keep = kBackupsKept);
