#pragma once
// Writing a file the operator named without losing what was there: the file is written under a
// temporary name in the target folder and renamed into place when complete, so a failure leaves
// whatever the target held. An existing target is replaced only when the caller says so (the
// command line's --force, a question in the window), and a database of this system, with its
// journal files, is never a target at all.
#include <QString>
#include <functional>

enum class FileTargetProblem
{
    None,
    Exists,   // a file is there and replacing was not asked for
    Database, // the database, its -wal/-shm/-journal, or any database of this system
    Folder,   // the name is a folder
    ReadOnly, // a file is there that may not be written
};

// Whether the file at path is a database of this system: an SQLite file holding its tables.
bool isOfficeDatabaseFile(const QString& path);

// What stops writing target; database is the location in use (may be empty or a server's).
FileTargetProblem fileTargetProblem(const QString& target, bool replace, const QString& database = QString());
// The problem in the operator's words, naming the file.
QString fileTargetProblemText(FileTargetProblem problem, const QString& target);

// Writes the file: write(path, error) fills a new file at path (a temporary name beside target)
// and says whether it succeeded. False with the reason when the target is refused or the
// writing fails; the target is then as it was, and no temporary file stays.
using FileWriter = std::function<bool(const QString& path, QString* error)>;
bool writeFileSafely(const QString& target, bool replace, const FileWriter& write, QString* error,
                     const QString& database = QString());
