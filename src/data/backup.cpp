#include "data/backup.h"

#include "data/db_error.h"
#include "data/engine.h"
#include "data/location.h"
#include "data/schema.h"
#include "data/schema_version.h"
#include "data/session.h"
#include "data/settings.h"
#include "data/sqlite_file_check.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <sqlite3.h>

namespace {

constexpr int kBusyWaitMs = 30000;

// --- SQLite -----------------------------------------------------------------------------------

class SqliteFile
{
public:
    SqliteFile(const QString& path, int flags)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString why = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
            sqlite3_close(m_db);
            m_db = nullptr;
            throw DbError(QStringLiteral("无法打开 %1: %2 %3").arg(path, sqliteStorageAdvice(rc), why));
        }
        sqlite3_busy_timeout(m_db, kBusyWaitMs);
    }
    ~SqliteFile() { sqlite3_close(m_db); }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;
    sqlite3* get() const { return m_db; }

    // The first column of every row; throws on an error.
    QStringList column(const QString& sql, const QString& parameter = QString()) const
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        if (sqlite3_bind_parameter_count(st) == 1) {
            const QByteArray bytes = parameter.toUtf8();
            sqlite3_bind_text(st, 1, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        }
        QStringList values;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            values << QString::fromUtf8(text ? text : "");
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        return values;
    }

private:
    sqlite3* m_db = nullptr;
};

// Every page of `from` into `to` in one step: one consistent state of the source, and on the
// destination one transaction.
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

// Writes a self-contained copy of `from` as the new file target.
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

// A copy made by a newer program would make a database this one refuses to open.
void refuseNewerVersion(const QString& backup, int version)
{
    if (version > newestSchemaVersion())
        throw DbError(QStringLiteral("%1 是新版本程序的数据库备份 (版本 %2, 本程序只认识到版本 %3), 没有恢复。"
                                     "请用新版本的程序恢复它。")
                          .arg(backup)
                          .arg(version)
                          .arg(newestSchemaVersion()));
}

void restoreSqlite(const QString& backup, const QString& location, bool replace)
{
    const QString problem = checkSqliteCopy(backup);
    if (!problem.isEmpty())
        throw DbError(problem);
    {
        SqliteFile copy(backup, SQLITE_OPEN_READONLY);
        refuseNewerVersion(backup, copy.column(QStringLiteral("PRAGMA user_version")).value(0).toInt());
    }
    const bool exists = QFileInfo::exists(location);
    if (exists && !replace)
        throw DbError(QStringLiteral("%1 已经存在; 要用备份替换它, 请加 --replace").arg(location));
    SqliteFile source(backup, SQLITE_OPEN_READONLY);
    if (!exists) {
        writeSqliteCopy(source, location);
        return;
    }
    // Into the open database, so workstations that have it open see the restored state on
    // their next read; the copy is one transaction there.
    SqliteFile target(location, SQLITE_OPEN_READWRITE);
    copyPages(source, target);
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

// Runs a client program; its error output becomes the message of a failure.
QByteArray runClient(const char* name, const QStringList& arguments)
{
    QProcess process;
    process.start(clientProgram(name), arguments);
    if (!process.waitForStarted())
        throw DbError(QStringLiteral("无法启动 %1").arg(QString::fromLatin1(name)));
    process.closeWriteChannel();
    process.waitForFinished(-1);
    const QByteArray out = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString why = QString::fromUtf8(process.readAllStandardError()).trimmed();
        throw DbError(QStringLiteral("%1 失败: %2").arg(QString::fromLatin1(name), why));
    }
    return out;
}

// A file name as a client program's operand: never read as an option, whatever it begins with.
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

void backupPostgres(const QString& location, const QString& destination)
{
    checkServerLocation(location);
    const QString part = partName(destination);
    QFile::remove(part);
    try {
        // One snapshot of the whole database, taken while others keep working.
        runClient("pg_dump", {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                              QStringLiteral("--file=") + asOperand(part), QStringLiteral("--dbname=") + location});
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
        contents = QString::fromUtf8(runClient("pg_restore", {QStringLiteral("--list"), asOperand(path)}));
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

// The number in the copy's "数据库版本" table (1 when it has none).
int postgresCopyVersion(const QString& path)
{
    const QString data =
        QString::fromUtf8(runClient("pg_restore", {QStringLiteral("--data-only"), QStringLiteral("--table=数据库版本"),
                                                   QStringLiteral("--file=-"), asOperand(path)}));
    const QStringList lines = data.split(QLatin1Char('\n'));
    int version = 1;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].startsWith(QLatin1String("COPY ")) && lines[i].contains(QStringLiteral("数据库版本"))) {
            for (qsizetype j = i + 1; j < lines.size() && lines[j] != QLatin1String("\\."); ++j)
                version = qMax(version, lines[j].trimmed().toInt());
        }
    }
    return version;
}

void restorePostgres(const QString& backup, const QString& location, bool replace)
{
    checkServerLocation(location);
    const QString problem = checkPostgresCopy(backup);
    if (!problem.isEmpty())
        throw DbError(problem);
    refuseNewerVersion(backup, postgresCopyVersion(backup));
    bool hasTables = false;
    {
        clsCurrentDb db(location, clsCurrentDb::SchemaCheck::None);
        if (!db.isOpen())
            throw DbError(db.openError());
        const RecordSet existing = db.OpenRecordset(
            QStringLiteral("select count(*) from information_schema.tables where table_schema = current_schema()"));
        hasTables = existing.number(0, 0) > 0;
    }
    if (hasTables && !replace)
        throw DbError(
            QStringLiteral("%1 已经有表; 要用备份替换它们, 请加 --replace").arg(locationForDisplay(location)));
    QStringList arguments{QStringLiteral("--no-password"), QStringLiteral("--no-owner"),
                          QStringLiteral("--no-privileges"), QStringLiteral("--single-transaction"),
                          QStringLiteral("--exit-on-error")};
    if (hasTables)
        arguments << QStringLiteral("--clean") << QStringLiteral("--if-exists");
    arguments << QStringLiteral("--dbname=") + location << asOperand(backup);
    runClient("pg_restore", arguments);
}

// --- the program's own copies ------------------------------------------------------------------

QString copyStem(const QString& location)
{
    if (isServerLocation(location))
        return QStringLiteral("postgres");
    const QString base = QFileInfo(location).completeBaseName();
    return base.isEmpty() ? QStringLiteral("Data") : base;
}

const QString kManualTag = QStringLiteral("manual-");

// Daily copies: "Data-20260201-081503.db"; manual ones: "Data-manual-20260201-081503.db".
QRegularExpression copyPattern(const QString& location, bool manual = false)
{
    return QRegularExpression(
        QStringLiteral("^%1-%2(\\d{8})-\\d{6}\\.(db|dump)$")
            .arg(QRegularExpression::escape(copyStem(location)), manual ? kManualTag : QString()));
}

QStringList copiesIn(const QString& folder, const QString& location, bool manual = false)
{
    const QRegularExpression pattern = copyPattern(location, manual);
    QStringList copies;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        if (pattern.match(name).hasMatch())
            copies << name;
    }
    return copies; // oldest first: the names sort by time
}

// A backup killed while writing leaves its ".part" (and a journal of it) behind.
void removeLeftParts(const QString& folder, const QString& location)
{
    const QRegularExpression part(
        QStringLiteral("^%1-.*\\.part(-journal|-wal|-shm)?$").arg(QRegularExpression::escape(copyStem(location))));
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        if (part.match(name).hasMatch())
            QFile::remove(QDir(folder).filePath(name));
}

void countCopies(const QString& folder, const QString& location, BackupOutcome* outcome)
{
    for (const bool manual : {false, true}) {
        int& count = manual ? outcome->manualCopies : outcome->dailyCopies;
        qint64& bytes = manual ? outcome->manualBytes : outcome->dailyBytes;
        count = 0;
        bytes = 0;
        for (const QString& name : copiesIn(folder, location, manual)) {
            ++count;
            bytes += QFileInfo(QDir(folder).filePath(name)).size();
        }
    }
}

QString newCopyName(const QString& location, const QDateTime& now, bool manual)
{
    return QStringLiteral("%1-%2%3.%4")
        .arg(copyStem(location), manual ? kManualTag : QString(), now.toString(QStringLiteral("yyyyMMdd-HHmmss")),
             isServerLocation(location) ? QStringLiteral("dump") : QStringLiteral("db"));
}

// One copy into folder, then what is kept of that kind: toRemove gets the kind's names, oldest
// first, and returns those to remove.
BackupOutcome takeCopy(const QString& location, const QString& folder, const QDateTime& now, bool manual,
                       const std::function<QStringList(const QStringList&)>& toRemove)
{
    BackupOutcome outcome;
    try {
        if (!QDir().mkpath(folder))
            throw DbError(QStringLiteral("无法建立备份文件夹 %1。请检查这个文件夹所在的磁盘和它的写权限, 或在 "
                                         "UserDefault.ini 中用 BackupFolder 指定另一个文件夹。")
                              .arg(QDir::toNativeSeparators(folder)));
        // Workstations that back up into one folder take turns; while this one holds the turn,
        // a ".part" there is a killed backup's.
        QLockFile turn(QDir(folder).filePath(QStringLiteral(".carrental-backup.lock")));
        turn.setStaleLockTime(0);
        if (turn.tryLock(kBusyWaitMs))
            removeLeftParts(folder, location);
        outcome.file = QDir(folder).filePath(newCopyName(location, now, manual));
        backupDatabase(location, outcome.file);
        outcome.taken = true;
        for (const QString& name : toRemove(copiesIn(folder, location, manual)))
            QFile::remove(QDir(folder).filePath(name));
    } catch (const DbError& e) {
        outcome.error = e.message();
    }
    countCopies(folder, location, &outcome);
    return outcome;
}

} // namespace

void backupDatabase(const QString& location, const QString& destination)
{
    refuseExisting(destination);
    if (isServerLocation(location))
        backupPostgres(location, destination);
    else
        backupSqlite(location, destination);
}

void restoreDatabase(const QString& backup, const QString& location, bool replace)
{
    if (isServerLocation(location))
        restorePostgres(backup, location, replace);
    else
        restoreSqlite(backup, location, replace);
}

QString checkBackupFile(const QString& backup, bool server)
{
    return server ? checkPostgresCopy(backup) : checkSqliteCopy(backup);
}

QString backupFolderFor(const QString& location)
{
    const QString setting = ReadIni(QString::fromLatin1(kBackupFolderKey));
    if (!setting.isEmpty())
        return setting;
    const QString beside = isServerLocation(location) ? AppPath() : QFileInfo(location).absolutePath();
    return QDir(beside).filePath(QStringLiteral("backup"));
}

BackupOutcome backupNow(const QString& location, const QString& folder, const QDateTime& now, int keep)
{
    return takeCopy(location, folder, now, true, [keep](QStringList copies) {
        QStringList remove;
        while (copies.size() > keep)
            remove << copies.takeFirst();
        return remove;
    });
}

QList<QDate> dailyCopiesKept(QList<QDate> days)
{
    std::sort(days.begin(), days.end(), std::greater<QDate>());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    // Newest first: a day, a week or a month is "seen" by its newest copy.
    QList<QDate> kept;
    QSet<qint64> weeks, months;
    for (const QDate& day : days) {
        int weekYear = 0;
        const int week = day.weekNumber(&weekYear);
        const qint64 weekKey = weekYear * 100LL + week;
        const qint64 monthKey = day.year() * 100LL + day.month();
        const bool newDay = kept.size() < 7;
        const bool newWeek = !weeks.contains(weekKey) && weeks.size() < 4;
        const bool newMonth = !months.contains(monthKey) && months.size() < 12;
        if (newWeek)
            weeks.insert(weekKey);
        if (newMonth)
            months.insert(monthKey);
        if (newDay || newWeek || newMonth)
            kept << day;
    }
    return kept;
}

BackupOutcome dailyBackup(const QString& location, const QString& folder, const QDateTime& now)
{
    const QString today = now.toString(QStringLiteral("yyyyMMdd"));
    const QRegularExpression pattern = copyPattern(location);
    for (const QString& name : copiesIn(folder, location)) {
        if (pattern.match(name).captured(1) == today) {
            BackupOutcome already;
            already.file = QDir(folder).filePath(name);
            countCopies(folder, location, &already);
            return already;
        }
    }
    return takeCopy(location, folder, now, false, [&pattern](const QStringList& copies) {
        const auto dayOf = [&pattern](const QString& name) {
            return QDate::fromString(pattern.match(name).captured(1), QStringLiteral("yyyyMMdd"));
        };
        QList<QDate> days;
        for (const QString& name : copies)
            days << dayOf(name);
        const QList<QDate> kept = dailyCopiesKept(days);
        QStringList remove;
        // Of several copies on one day (copied in by hand), the newest stands for the day.
        for (qsizetype i = 0; i < copies.size(); ++i) {
            const bool newestOfDay = i + 1 == copies.size() || dayOf(copies[i + 1]) != dayOf(copies[i]);
            if (!newestOfDay || !kept.contains(dayOf(copies[i])))
                remove << copies[i];
        }
        return remove;
    });
}

QString backupSpaceText(const BackupOutcome& outcome)
{
    const auto megabytes = [](qint64 bytes) { return QString::number(bytes / 1048576.0, 'f', 1); };
    return QStringLiteral("每日备份 %1 份 (%2 MB), 手动备份 %3 份 (%4 MB)")
        .arg(outcome.dailyCopies)
        .arg(megabytes(outcome.dailyBytes))
        .arg(outcome.manualCopies)
        .arg(megabytes(outcome.manualBytes));
}
