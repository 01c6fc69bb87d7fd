#pragma once
// What copying a database and restoring one share: a SQLite file opened for the copy, the
// copy of its pages, the PostgreSQL client programs, and the checks that a copy is whole.
#include "data/db_error.h"
#include "data/sqlite_file_check.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <sqlite3.h>

namespace copying {

inline constexpr int kBusyWaitMs = 30000;

// A SQLite file opened apart from the session, waiting on another workstation's lock as long as the
// session does.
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
void copyPages(const SqliteFile& from, const SqliteFile& to);
// Why the file is not an intact SQLite database of this system; empty when it is.
QString checkSqliteCopy(const QString& path);
// Writes a self-contained copy of `from` as the new file target.
void writeSqliteCopy(const SqliteFile& from, const QString& target);

// Runs a client program; a failure says what happened and what to do first (advice), then the
// program's own error output.
// password: given to the client through its environment (a signed-in operator's), if any.
QByteArray runClient(const char* name, const QStringList& arguments, const QString& advice,
                     const QString& password = QString());
// A file name as a client program's operand: never read as an option, whatever it begins with.
QString asOperand(const QString& path);
// Throws when location is not a usable server location; returns it otherwise.
QString checkServerLocation(const QString& location);
// Why the file is not an intact pg_dump archive of this system's database; empty when it is.
QString checkPostgresCopy(const QString& path);

} // namespace copying
