#include "data/safe_file.h"

#include "data/engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <filesystem>
#include <sqlite3.h>
#include <system_error>

namespace {

const char* const kJournalSuffixes[] = {"-wal", "-shm", "-journal"};

bool hasSqliteHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(16) == QByteArray("SQLite format 3", 16);
}

QString canonical(const QString& path)
{
    const QFileInfo info(path);
    const QString found = info.canonicalFilePath();
    if (!found.isEmpty())
        return found;
    // Not there yet: the folder's real path and the name.
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

// The file whose journal target is, when its name is one of a journal.
QString journalOwner(const QString& target)
{
    for (const char* suffix : kJournalSuffixes) {
        if (target.endsWith(QLatin1String(suffix)))
            return target.chopped(qsizetype(qstrlen(suffix)));
    }
    return QString();
}

bool isDatabaseOrJournal(const QString& target, const QString& database)
{
    const QString owner = journalOwner(target);
    if (!database.isEmpty() && !isServerLocation(database)) {
        const QString db = canonical(database);
        if (canonical(target) == db || (!owner.isEmpty() && canonical(owner) == db))
            return true;
    }
    if (isOfficeDatabaseFile(target))
        return true;
    // A journal beside a database: its name alone says so, whether or not it is there now.
    return !owner.isEmpty() && QFileInfo(owner).isFile() && hasSqliteHeader(owner);
}

// Asked of the file system itself, as the writer it is: opening for appending changes nothing.
bool mayWrite(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly);
}

bool moveIntoPlace(const QString& from, const QString& to, bool replace)
{
    if (!replace)
        return QFile::rename(from, to); // never onto a file that appeared meanwhile
    std::error_code failed;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), failed);
    return !failed;
}

} // namespace

bool isOfficeDatabaseFile(const QString& path)
{
    if (!QFileInfo(path).isFile() || !hasSqliteHeader(path))
        return false;
    // Read as it is on disk: immutable, so nothing is written beside it, not even a -shm.
    QUrl uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    const QByteArray name = "file:" + uri.toEncoded(QUrl::RemoveScheme) + "?immutable=1";
    sqlite3* db = nullptr;
    bool ours = true; // a file SQLite cannot read is taken for one rather than overwritten
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "select count(*) from sqlite_master where name in ('管理员信息','汽车租赁信息')", -1,
                               &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            ours = sqlite3_column_int(st, 0) > 0;
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return ours;
}

FileTargetProblem fileTargetProblem(const QString& target, bool replace, const QString& database)
{
    const QFileInfo info(target);
    if (info.isDir())
        return FileTargetProblem::Folder;
    if (isDatabaseOrJournal(target, database))
        return FileTargetProblem::Database;
    if (!info.exists() && !info.isSymLink())
        return FileTargetProblem::None;
    if (!replace)
        return FileTargetProblem::Exists;
    // A file the operator may not write is one the operator keeps: renaming over it would not ask.
    if (!info.isFile() || !mayWrite(target))
        return FileTargetProblem::ReadOnly;
    return FileTargetProblem::None;
}

QString fileTargetProblemText(FileTargetProblem problem, const QString& target)
{
    const QString name = QDir::toNativeSeparators(target);
    switch (problem) {
    case FileTargetProblem::None:
        return QString();
    case FileTargetProblem::Exists:
        return QStringLiteral("%1 已经存在, 没有替换").arg(name);
    case FileTargetProblem::Database:
        return QStringLiteral("%1 是本系统的数据库 (或它的日志文件), 不能写入其他内容").arg(name);
    case FileTargetProblem::Folder:
        return QStringLiteral("%1 是文件夹, 请给出文件名").arg(name);
    case FileTargetProblem::ReadOnly:
        return QStringLiteral("%1 是只读文件, 没有替换").arg(name);
    }
    return QString();
}

bool writeFileSafely(const QString& target, bool replace, const FileWriter& write, QString* error,
                     const QString& database)
{
    const FileTargetProblem problem = fileTargetProblem(target, replace, database);
    if (problem != FileTargetProblem::None) {
        *error = fileTargetProblemText(problem, target);
        return false;
    }
    const QFileInfo info(target);
    QTemporaryFile temporary(
        info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".XXXXXX")));
    temporary.setAutoRemove(false);
    if (!temporary.open()) {
        *error = QStringLiteral("无法在 %1 中写入文件: %2")
                     .arg(QDir::toNativeSeparators(info.absolutePath()), temporary.errorString());
        return false;
    }
    const QString part = temporary.fileName();
    temporary.close();
    const QFile::Permissions kept = info.exists()
                                        ? QFile(target).permissions()
                                        : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    QString why;
    const bool written = write(part, &why) && QFile::setPermissions(part, kept);
    if (!written || !moveIntoPlace(part, target, replace)) {
        QFile::remove(part);
        *error = why.isEmpty() ? QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(target)) : why;
        return false;
    }
    return true;
}
