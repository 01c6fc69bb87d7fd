#pragma once
// The one database session of the program. Every window reaches the database through it:
// OpenRecordset for queries, ExeSql for changes, both with their values bound as parameters
// ("?" in the statement text), never pasted into the SQL.
#include "data/db_error.h"
#include "data/engine.h"
#include "data/record_set.h"

#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

class clsCurrentDb
{
public:
    // Finds the database (which may ask the operator, or end the program) and connects. A
    // failure is shown once; the session then exists without a connection.
    clsCurrentDb();
    // Connects to the given location; no search, no message (see openError). Unless told
    // otherwise, a database without this system's tables, or of an older or newer schema
    // version than the program's, counts as not open (the reason names the upgrade command).
    // Nothing is written into the file before it is known to be one this program can open.
    enum class SchemaCheck
    {
        Required,
        TablesOnly, // this system's tables, of this or an older version (upgrading, checking)
        None
    };
    explicit clsCurrentDb(const QString& location, SchemaCheck check = SchemaCheck::Required);
    ~clsCurrentDb();
    clsCurrentDb(const clsCurrentDb&) = delete;
    clsCurrentDb& operator=(const clsCurrentDb&) = delete;

    bool isOpen() const;
    // Open for reading only: the file is write-protected. Every change will be refused.
    bool isReadOnly() const;
    QString openError() const { return m_error; }
    // Not open because the location holds no database of this system.
    bool isForeign() const { return m_foreign; }
    QString location() const { return m_location; }
    // See DbEngine::unencryptedRemoteHost.
    QString unencryptedRemoteHost() const { return m_engine ? m_engine->unencryptedRemoteHost() : QString(); }
    EngineKind engine() const;
    // See DbEngine::sqliteHandle.
    sqlite3* sqliteHandle() const { return m_engine ? m_engine->sqliteHandle() : nullptr; }

    // A query's whole result. The statement is trimmed and loses every ";" (values are bound,
    // so they keep theirs). Throws DbError.
    RecordSet OpenRecordset(const QString& strSql, const QVariantList& params = {});
    // The same, running beforeRows once the database has accepted the statement, before the
    // first row is read (see DbEngine::query).
    RecordSet OpenRecordset(const QString& strSql, const QVariantList& params, const std::function<void()>& beforeRows);
    // The rows of a query read into rows, afterRow after each (see DbEngine::read): a long list
    // taken a segment at a time as it is read, or stopped part way. Throws DbError.
    void readRows(const QString& strSql, const QVariantList& params, RecordSet& rows,
                  const std::function<bool()>& afterRow);
    // Ends a query running on another thread on this connection as soon as the engine can; it
    // then fails. Safe from any thread while the connection is open.
    void interrupt();
    // A connection of its own to the database at location, for reading on a thread of its own:
    // made, used and closed on that thread (a connection of Qt SQL belongs to the thread that
    // made it, so the program's session is never handed to another). It only reads. Not open
    // when the database cannot be reached (see openError).
    static std::unique_ptr<clsCurrentDb> openReader(const QString& location);

    // Runs one statement; returns the number of rows it changed. Throws DbError.
    int ExeSql(const QString& sSql, const QVariantList& params = {});
    // Runs a script of several statements (schema creation). Throws DbError.
    void executeScript(const QString& script);

    // A writing transaction; nested calls join the outer one. Prefer WriteTransaction.
    void beginWrite();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }

private:
    void open(const QString& location, SchemaCheck check);

    std::unique_ptr<DbEngine> m_engine;
    QString m_location;
    QString m_error;
    bool m_foreign = false;
    int m_depth = 0;
};

// Commits on commit(); rolls back when it goes out of scope uncommitted (an exception).
class WriteTransaction
{
public:
    explicit WriteTransaction(clsCurrentDb& db) : m_db(db) { m_db.beginWrite(); }
    ~WriteTransaction()
    {
        if (!m_done)
            m_db.rollback();
    }
    void commit()
    {
        m_db.commit();
        m_done = true;
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

private:
    clsCurrentDb& m_db;
    bool m_done = false;
};

// Runs attempt, a whole writing transaction, once more when nothing of it stayed and it can be
// made again: it lost a conflict with another workstation's transaction
// (DbError::Cause::Conflict), or its server went read-only or away before the commit
// (ServerGone: the second attempt runs in a new transaction on the server that takes writes now).
// The second failure is thrown. A commit whose answer never came (CommitInDoubt) is not
// repeated here: only the action knows how to look for what it stored (see
// rental::inTransaction). Inside an outer transaction nothing is run again: the outer action is
// the one to repeat.
template <typename Attempt> auto onceMoreOnConflict(clsCurrentDb& db, const Attempt& attempt) -> decltype(attempt())
{
    if (db.inTransaction())
        return attempt();
    try {
        return attempt();
    } catch (const DbError& e) {
        if (e.cause() != DbError::Cause::Conflict && e.cause() != DbError::Cause::ServerGone)
            throw;
    }
    return attempt();
}

// The shared session, created on first use.
clsCurrentDb& gCurrentDb();
bool hasCurrentDb();
// Installs a session (tests, tools, the program's own start); nullptr releases it.
void setCurrentDb(std::unique_ptr<clsCurrentDb> session);

// The signed-in operator; empty while nobody is signed in.
extern QString gUserName;
extern QString gUserPassword;

// Empties the signed-in state and releases the session (closing its connection); the next
// database access creates a new one, which searches for the database again.
void ClearSession();

// The first column of the first row; nothing when the query returns no row. A null value is
// an invalid QVariant.
std::optional<QVariant> GetSqlValue(const QString& sql, const QVariantList& params = {});
