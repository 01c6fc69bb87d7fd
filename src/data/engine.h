#pragma once
// What the session needs of a database engine. The session picks the engine from the database
// location; everything engine-specific (how to connect, how to read a result, how a writing
// transaction begins) lives behind this interface.
#include "data/record_set.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

struct sqlite3;

enum class EngineKind
{
    Sqlite,
    Postgres
};

class DbEngine
{
public:
    virtual ~DbEngine() = default;
    virtual EngineKind kind() const = 0;
    virtual bool isOpen() const = 0;
    virtual QString openError() const = 0;
    // What a server keeps of a role's password (its SCRAM-SHA-256 verifier), made here so that
    // the password itself never travels; empty on SQLite. Throws DbError.
    virtual QString passwordVerifier(const QString& role, const QString& password)
    {
        Q_UNUSED(role);
        Q_UNUSED(password);
        return QString();
    }
    // Not open because the server refused the user's password (a server login, see ServerLogin).
    virtual bool authenticationFailed() const { return false; }
    // The database can be read but not changed (a write-protected file).
    virtual bool isReadOnly() const { return false; }
    // A server reached over the network without encryption: its host; empty otherwise.
    virtual QString unencryptedRemoteHost() const { return QString(); }
    // The SQLite connection itself, for measuring and tracing through the C API; null on a
    // server.
    virtual sqlite3* sqliteHandle() const { return nullptr; }
    // Settles the connection for work (the journal mode), once the database has been found to
    // be one of this system's: nothing is written into a file before that. Throws DbError.
    virtual void startUsing() {}
    // beforeRows, when given, runs once the statement has been accepted and before its first row
    // is read: a caller that replaces an old result can let go of it there, so that old and new
    // are never held at once; a statement the database refuses leaves the old result alone.
    RecordSet query(const QString& sql, const QVariantList& params, const std::function<void()>& beforeRows = {});
    // The rows of a query read into rows (the engine gives it the result's fields), afterRow
    // called after each row: it may take the rows read so far (leaving rows.emptyLike()), and
    // stops the reading by returning false. beforeRows as for query. Throws DbError.
    virtual void read(const QString& sql, const QVariantList& params, RecordSet& rows,
                      const std::function<void()>& beforeRows, const std::function<bool()>& afterRow) = 0;
    // Ends a statement running on another thread as soon as the engine can (it then fails);
    // safe to call from any thread while the connection is open.
    virtual void interrupt() {}
    // Settles a connection that only reads on a thread of its own (see clsCurrentDb::openReader).
    virtual void startReading() {}
    virtual int execute(const QString& sql, const QVariantList& params) = 0;
    // Runs several statements separated by ";" (schema scripts); no parameters.
    virtual void executeScript(const QString& script) = 0;
    virtual void beginWrite() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual void close() = 0;
};

inline RecordSet DbEngine::query(const QString& sql, const QVariantList& params,
                                 const std::function<void()>& beforeRows)
{
    RecordSet rows;
    read(sql, params, rows, beforeRows, {});
    return rows;
}

bool isServerLocation(const QString& location); // postgresql:// or postgres://
// Why a server location cannot be used as it stands (malformed, or carrying a password); empty
// when it can.
QString serverLocationProblem(const QString& location);
std::unique_ptr<DbEngine> openSqliteEngine(const QString& path);
// Signing in to a server as an operator's own login role (see server_sign_in.h): the user and
// password given here win over the location's; afterConnect runs on every new connection (the
// first and one made again after a cut), beforeReconnect before the latter. Either may throw
// DbError.
struct ServerLogin
{
    QString user;
    QString password;
    std::function<void(DbEngine&)> afterConnect;
    std::function<void()> beforeReconnect;
};
std::unique_ptr<DbEngine> openPostgresEngine(const QString& uri, const ServerLogin* login = nullptr);
