#include "data/backup.h"

#include "data/backup_copy.h"
#include "data/db_error.h"
#include "data/engine.h"
#include "data/location.h"
#include "data/schema.h"
#include "data/schema_version.h"
#include "data/session.h"

#include <QFileInfo>
#include <QStringList>
#include <sqlite3.h>

namespace {

using namespace copying;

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

// The number in the copy's "数据库版本" table (1 when it has none).
int postgresCopyVersion(const QString& path)
{
    const QString data =
        QString::fromUtf8(runClient("pg_restore",
                                    {QStringLiteral("--data-only"), QStringLiteral("--table=数据库版本"),
                                     QStringLiteral("--file=-"), asOperand(path)},
                                    QStringLiteral("读不出备份的版本, 没有恢复。请确认这是本系统的备份文件。")));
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
    runClient("pg_restore", arguments,
              QStringLiteral("恢复没有完成, 数据库没有改变。请确认运行恢复的数据库用户是目标数据库和其中各表的所有者 "
                             "(工作站的角色不能恢复), 然后再试一次。"));
}

} // namespace

void restoreDatabase(const QString& backup, const QString& location, bool replace)
{
    if (isServerLocation(location))
        restorePostgres(backup, location, replace);
    else
        restoreSqlite(backup, location, replace);
}
