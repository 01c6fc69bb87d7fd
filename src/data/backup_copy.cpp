// Copying a database: a SQLite file through SQLite's online backup, a server database through
// pg_dump, each written beside its destination and renamed there once checked.
#include "data/backup_copy.h"

#include "data/backup.h"
#include "data/db_error.h"
#include "data/engine.h"
#include "data/safe_file.h"
#include "data/schema.h"
#include "data/server_sign_in.h"
#include "data/session.h"
#include "data/sqlite_file_check.h"
#include "data/storage_failure.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <libpq-fe.h>

namespace copying {

// --- SQLite -----------------------------------------------------------------------------------

void copyPages(const SqliteFile& from, const SqliteFile& to)
{
    sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (!backup)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(to.get())));
    QElapsedTimer waited;
    waited.start();
    int rc;
    while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (waited.elapsed() > kBusyWaitMs)
            break;
        sqlite3_sleep(50);
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw DbError(QStringLiteral("复制数据库失败: %1 (%2)")
                          .arg(sqliteStorageAdvice(rc), QString::fromUtf8(sqlite3_errstr(rc))));
}

// The tables and columns a database of this system has, taken from the schema itself.
QHash<QString, QSet<QString>> expectedSqliteTables()
{
    static const QHash<QString, QSet<QString>> tables = [] {
        SqliteFile memory(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        char* message = nullptr;
        if (sqlite3_exec(memory.get(), schemaScript(EngineKind::Sqlite).toUtf8().constData(), nullptr, nullptr,
                         &message) != SQLITE_OK) {
            const QString why = QString::fromUtf8(message ? message : "");
            sqlite3_free(message);
            throw DbError(why);
        }
        QHash<QString, QSet<QString>> found;
        for (const QString& table : memory.column(QStringLiteral(
                 "select name from sqlite_master where type in ('table','view') and name not like 'sqlite_%'"))) {
            const QStringList columns = memory.column(QStringLiteral("select name from pragma_table_info(?)"), table);
            found.insert(table, QSet<QString>(columns.begin(), columns.end()));
        }
        return found;
    }();
    return tables;
}

QString checkSqliteCopy(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral("%1 不存在").arg(path);
    try {
        SqliteFile copy(path, SQLITE_OPEN_READONLY);
        const QStringList integrity = copy.column(QStringLiteral("PRAGMA integrity_check"));
        if (integrity != QStringList{QStringLiteral("ok")})
            return QStringLiteral("%1 已损坏: %2").arg(path, integrity.join(QStringLiteral("; ")));
        const QHash<QString, QSet<QString>> expected = expectedSqliteTables();
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            const QStringList columns = copy.column(QStringLiteral("select name from pragma_table_info(?)"), it.key());
            const QSet<QString> have(columns.begin(), columns.end());
            if (have.isEmpty())
                return QStringLiteral("%1 不是本系统的数据库: 缺少 %2").arg(path, it.key());
            for (const QString& column : it.value()) {
                if (!have.contains(column))
                    return QStringLiteral("%1 不是本系统的数据库: %2 缺少列 %3").arg(path, it.key(), column);
            }
        }
    } catch (const DbError& e) {
        return QStringLiteral("%1 不是完好的数据库: %2").arg(path, e.message());
    }
    return QString();
}

// A name beside target for the file being written.
QString partName(const QString& target)
{
    return target + QStringLiteral(".part");
}

void removeSqliteFiles(const QString& path)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

void refuseExisting(const QString& destination)
{
    if (QFileInfo::exists(destination))
        throw DbError(QStringLiteral("%1 已经存在, 不会覆盖").arg(destination));
}

void writeSqliteCopy(const SqliteFile& from, const QString& target)
{
    const QString part = partName(target);
    removeSqliteFiles(part);
    try {
        {
            SqliteFile to(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            copyPages(from, to);
            // One file, without a journal beside it.
            to.column(QStringLiteral("PRAGMA journal_mode=DELETE"));
        }
        const QString problem = checkSqliteCopy(part);
        if (!problem.isEmpty())
            throw DbError(problem);
        if (!QFile::rename(part, target))
            throw DbError(QStringLiteral("无法写入 %1").arg(target));
    } catch (...) {
        removeSqliteFiles(part);
        throw;
    }
}

void backupSqlite(const QString& location, const QString& destination)
{
    if (!QFileInfo(location).isFile())
        throw DbError(QStringLiteral("%1 不存在").arg(location));
    SqliteFile source(location, SQLITE_OPEN_READWRITE);
    writeSqliteCopy(source, destination);
}

// --- PostgreSQL -------------------------------------------------------------------------------

QString clientProgram(const char* name)
{
    const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (found.isEmpty()) {
        throw DbError(
            QStringLiteral("找不到 %1: 服务器数据库的备份需要 PostgreSQL 客户端 (软件包 postgresql-client-15)")
                .arg(QString::fromLatin1(name)));
    }
    return found;
}

QByteArray runClient(const char* name, const QStringList& arguments, const QString& advice, const QString& password)
{
    QProcess process;
    // A signed-in operator's password reaches the client through its environment only.
    if (!password.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), password);
        process.setProcessEnvironment(env);
    }
    process.start(clientProgram(name), arguments);
    if (!process.waitForStarted())
        throw DbError(QStringLiteral("无法启动 %1").arg(QString::fromLatin1(name)));
    process.closeWriteChannel();
    process.waitForFinished(-1);
    const QByteArray out = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString why = QString::fromUtf8(process.readAllStandardError()).trimmed();
        throw DbError(storageFailureText(advice, QStringLiteral("%1: %2").arg(QString::fromLatin1(name), why)));
    }
    return out;
}

QString asOperand(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

QString checkServerLocation(const QString& location)
{
    const QString problem = serverLocationProblem(location);
    if (!problem.isEmpty())
        throw DbError(problem);
    return location;
}

// The location in libpq's key=value form, as another user.
QString locationAs(const QString& location, const QString& user)
{
    const QByteArray text = location.trimmed().toUtf8();
    PQconninfoOption* options = PQconninfoParse(text.constData(), nullptr);
    if (!options)
        throw DbError(serverLocationProblem(location));
    QStringList parts;
    const auto quoted = [](QString value) {
        value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        value.replace(QLatin1Char('\''), QStringLiteral("\\'"));
        return QLatin1Char('\'') + value + QLatin1Char('\'');
    };
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        const QString key = QString::fromUtf8(o->keyword);
        if (key == QLatin1String("user") || key == QLatin1String("password") || !o->val)
            continue;
        parts << key + QLatin1Char('=') + quoted(QString::fromUtf8(o->val));
    }
    PQconninfoFree(options);
    parts << QStringLiteral("user=") + quoted(user);
    return parts.join(QLatin1Char(' '));
}

void backupPostgres(const QString& location, const QString& destination)
{
    checkServerLocation(location);
    const QString part = partName(destination);
    QFile::remove(part);
    // An operator signed in through the server's gate takes the copy as himself (a 老板 reads
    // everything); the server's check is asked first, and his next connection clears its count.
    const std::optional<ServerLogin> login = operatorLoginFor(location);
    try {
        // One snapshot of the whole database, taken while others keep working.
        runClient("pg_dump",
                  {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                   QStringLiteral("--file=") + asOperand(part),
                   QStringLiteral("--dbname=") + (login ? locationAs(location, login->user) : location)},
                  QStringLiteral("备份没有完成。请检查数据库服务器是否可用、本用户能否连接 (~/.pgpass) 和备份文件夹的"
                                 "写权限, 然后再试一次。"),
                  login ? login->password : QString());
        if (login)
            clsCurrentDb clearsTheCount(location, clsCurrentDb::SchemaCheck::None);
        const QString problem = checkBackupFile(part, true);
        if (!problem.isEmpty())
            throw DbError(problem);
        if (!QFile::rename(part, destination))
            throw DbError(QStringLiteral("无法写入 %1").arg(destination));
    } catch (...) {
        QFile::remove(part);
        throw;
    }
}

QStringList schemaTableNames()
{
    static const QRegularExpression createTable(QStringLiteral("CREATE TABLE \"([^\"]+)\""));
    QStringList names;
    auto it = createTable.globalMatch(schemaScript(EngineKind::Postgres));
    while (it.hasNext())
        names << it.next().captured(1);
    return names;
}

QString checkPostgresCopy(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral("%1 不存在").arg(path);
    QString contents;
    try {
        contents = QString::fromUtf8(runClient("pg_restore", {QStringLiteral("--list"), asOperand(path)},
                                               QStringLiteral("这个文件读不出备份的目录。")));
    } catch (const DbError& e) {
        return QStringLiteral("%1 不是完好的备份: %2").arg(path, e.message());
    }
    // The archive's table of contents names each table as "TABLE <schema> <name> <owner>".
    for (const QString& table : schemaTableNames()) {
        const QRegularExpression entry(QStringLiteral(" TABLE \\S+ %1 ").arg(QRegularExpression::escape(table)));
        if (!contents.contains(entry))
            return QStringLiteral("%1 不是本系统的数据库备份: 缺少 %2").arg(path, table);
    }
    return QString();
}

} // namespace copying

using namespace copying;

void backupDatabase(const QString& location, const QString& destination)
{
    refuseExisting(destination);
    // A copy named as a database's journal (Data.db-wal) would be taken for that journal.
    if (fileTargetProblem(destination, false, location) == FileTargetProblem::Database)
        throw DbError(fileTargetProblemText(FileTargetProblem::Database, destination));
    if (isServerLocation(location))
        backupPostgres(location, destination);
    else
        backupSqlite(location, destination);
}

QString checkBackupFile(const QString& backup, bool server)
{
    return server ? checkPostgresCopy(backup) : checkSqliteCopy(backup);
}
