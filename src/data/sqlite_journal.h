#pragma once
// Which journal a SQLite database file gets. WAL lets readers and one writer work at once, but
// it needs shared memory that every process sees, so it works only when all of them run on one
// machine; on a network file system (NFS, SMB) the file gets the rollback journal.
#include <QByteArray>
#include <QString>

// The type number statfs reports for the file system holding path's folder; 0 when unknown.
unsigned long fileSystemTypeOf(const QString& path);
// A network file system, by its type number.
bool isNetworkFileSystemType(unsigned long type);
// "WAL" or "DELETE" for a file system type.
const char* journalModeForFileSystem(unsigned long type);
// The journal_mode pragma for the database file at path.
QByteArray journalModePragma(const QString& path);
