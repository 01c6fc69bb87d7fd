#pragma once
// What is wrong with a database file's place before SQLite is let near it, in words that say
// what to fix: opening must not write anything into a file it has not checked.
#include "data/db_error.h"

#include <QString>

// Below this much free space the disk counts as full: SQLite needs room for its journal.
inline constexpr qint64 kDiskFullBelowBytes = 1024 * 1024;

// A missing folder or file, something that is no file, a folder that cannot be written (the
// journal lives beside the file) or a full disk; empty when the file may be opened.
QString sqliteFileProblem(const QString& path);

// The operator's message for a failure of the engine while opening path.
QString sqliteOpenFailure(const QString& path, const DbError& error);

// Said at sign-in when the file itself can only be read.
QString readOnlyDatabaseNotice(const QString& path);

// Free bytes for an unprivileged writer on the file system holding path's folder; -1 unknown.
qint64 freeBytesBeside(const QString& path);

// What the operator is to do about an SQLite result code (extended or not) of a storage kind (a
// full disk, a file that cannot be written or read, a lock held too long, a damaged file), in
// the interface's language; empty for other codes.
QString sqliteStorageAdvice(int code);
