// PostgreSQL through libpq. The location is a libpq connection URI naming the server and the
// database; credentials come from libpq's own sources (a password file, the environment, a
// service file), never from the location, so no password ends up in the settings file.
//
// Values travel as real parameters ("?" in the program's statements becomes $1, $2, ...), and
// results are read straight from libpq's text, as the SQLite engine reads its own, so a list of
// 100,000 contracts costs no object per cell.
#include "data/db_error.h"
#include "data/engine.h"
#include "data/location.h"
#include "data/postgres_connect.h"
#include "data/postgres_errors.h"
#include "data/postgres_text.h"
#include "data/server_wait.h"
#include "data/storage_failure.h"

#include <QHash>
#include <QScopeGuard>
#include <QSysInfo>
#include <cstring>
#include <libpq-fe.h>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

using namespace pg;

// Every writing transaction takes this lock first, so writers follow one another as they do on
// SQLite (BEGIN IMMEDIATE): an action that reads and then writes in one transaction sees no
// other workstation's write in between.
constexpr const char* kBeginWrite = "BEGIN; SELECT pg_advisory_xact_lock(7160338113)";

// Waits for another workstation's lock as long as SQLite's busy timeout; dates in the stored
// form; shortest exact number texts; no notices. The rules lock the rows they read and then read
// them again as committed, which holds only at READ COMMITTED: the session says so itself, so a
// server whose default is REPEATABLE READ or SERIALIZABLE changes nothing.
constexpr const char* kSessionSetup = "SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL READ COMMITTED; "
                                      "SET datestyle TO ISO, YMD; SET extra_float_digits TO 1; "
                                      "SET lock_timeout TO '15s'; SET client_min_messages TO warning; "
                                      // Compiling a plan costs more than the office's queries gain.
                                      "SET jit TO off";

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

void ignoreNotice(void*, const PGresult*) {}

class PostgresEngine final : public DbEngine
{
public:
    explicit PostgresEngine(const QString& location)
    {
        m_error = serverLocationProblem(location);
        if (!m_error.isEmpty())
            return;
        m_location = location.trimmed().toUtf8();
        m_shownLocation = locationForDisplay(location.trimmed());
        m_conn = connectOnce(m_location, 10);
        if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
            m_error = cannotConnectText(m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed() : QString());
            close();
            return;
        }
        PQsetNoticeReceiver(m_conn, ignoreNotice, nullptr);
        m_cancel = PQgetCancel(m_conn);
        if (!setUpSession()) {
            m_error = lastFailure().message();
            close();
        }
    }
    ~PostgresEngine() override { close(); }

    EngineKind kind() const override { return EngineKind::Postgres; }
    bool isOpen() const override { return m_conn != nullptr; }

    QString unencryptedRemoteHost() const override
    {
        if (!m_conn || PQsslInUse(m_conn))
            return QString();
        const QString host = QString::fromUtf8(PQhost(m_conn) ? PQhost(m_conn) : "");
        const QString address = QString::fromUtf8(PQhostaddr(m_conn) ? PQhostaddr(m_conn) : "");
        // A socket folder, or the loopback address: the data never leaves this machine.
        if (host.isEmpty() || host.startsWith(QLatin1Char('/')) || host.startsWith(QLatin1Char('@')))
            return QString();
        const auto loopback = [](const QString& a) {
            return a == QLatin1String("localhost") || a.startsWith(QLatin1String("127.")) || a == QLatin1String("::1");
        };
        if (loopback(host) || loopback(address) || host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0)
            return QString();
        return host;
    }
    QString openError() const override { return m_error; }

    void read(const QString& sql, const QVariantList& params, RecordSet& rs, const std::function<void()>& beforeRows,
              const std::function<bool()>& afterRow) override
    {
        again([&] {
            fetchRows(sql, params, rs, beforeRows, afterRow);
            return Result(nullptr, &PQclear);
        });
    }

    void interrupt() override
    {
        const std::lock_guard<std::mutex> lock(m_cancelLock);
        if (m_cancel) {
            char why[256];
            PQcancel(m_cancel, why, sizeof why);
        }
    }

    int execute(const QString& sql, const QVariantList& params) override
    {
        const bool alone = !m_inTransaction;
        const Result r = onceMoreOnConflict([&] {
            try {
                return run(sql, params);
            } catch (const DbError& e) {
                // A statement of its own commits as it runs: cut off on the way, it may have (a
                // server that refused it for going read-only did not run it).
                if (alone && e.cause() == DbError::Cause::ServerGone && !linked())
                    throw inDoubt(e);
                throw;
            }
        });
        return std::atoi(PQcmdTuples(r.get()));
    }

    void executeScript(const QString& script) override { simple(script.toUtf8().constData()); }

    void beginWrite() override
    {
        try {
            again([&] { return simple(kBeginWrite); });
        } catch (const DbError&) {
            rollback();
            throw;
        }
        m_inTransaction = true;
    }

    void commit() override
    {
        // A transaction whose connection broke before it was asked to commit is gone whole.
        if (!connected()) {
            m_inTransaction = false;
            throw lastFailure();
        }
        std::optional<Result> committed;
        try {
            committed.emplace(simple("COMMIT"));
        } catch (const DbError& e) {
            m_inTransaction = false;
            if (!linked())
                throw inDoubt(e);
            throw;
        }
        const Result& r = *committed;
        m_inTransaction = false;
        // A transaction in which a statement failed ends in ROLLBACK even when asked to commit.
        if (std::strcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0)
            throw DbError(QStringLiteral("事务中有语句失败, 全部修改已撤销"));
    }

    void rollback() override
    {
        m_inTransaction = false;
        if (m_conn && PQtransactionStatus(m_conn) != PQTRANS_IDLE)
            PQclear(PQexec(m_conn, "ROLLBACK"));
    }

    void close() override
    {
        {
            const std::lock_guard<std::mutex> lock(m_cancelLock);
            if (m_cancel)
                PQfreeCancel(m_cancel);
            m_cancel = nullptr;
        }
        if (m_conn)
            PQfinish(m_conn);
        m_conn = nullptr;
        m_prepared.clear();
    }

private:
    struct Prepared
    {
        QByteArray name;
        std::vector<Oid> types;
    };

    bool setUpSession()
    {
        const Result r(PQexec(m_conn, kSessionSetup), &PQclear);
        return PQresultStatus(r.get()) == PGRES_COMMAND_OK;
    }

    // After the server went away (restarted overnight, a network cut), the next action outside
    // a transaction connects again; the statement that met the cut has already failed.
    // A server that went read-only (a primary demoted in a failover) is left for the one that
    // takes writes now, through the location's hosts, for up to a minute (see server_wait.h).
    void requireOpen()
    {
        if (!m_conn)
            throw DbError(m_error.isEmpty() ? QStringLiteral("数据库没有连接") : m_error);
        if (connected() || m_inTransaction)
            return;
        // Another access while this one waits for the server (a timer of a window, run by the
        // waiting): it fails at once instead of waiting inside the wait.
        if (m_reconnecting)
            throw DbError(QString::fromUtf8(kReconnectingNotice), DbError::Cause::ServerGone);
        QString why;
        m_reconnecting = true;
        // The box after a minute may end the program (a test's end throws).
        const auto waited = qScopeGuard([this] { m_reconnecting = false; });
        PGconn* fresh = reconnect(m_location, m_shownLocation, &why);
        if (!fresh)
            throw DbError(cannotConnectText(why));
        m_prepared.clear();
        {
            const std::lock_guard<std::mutex> lock(m_cancelLock);
            if (m_cancel)
                PQfreeCancel(m_cancel);
            PQfinish(m_conn);
            m_conn = fresh;
            m_leaveServer = false;
            m_cancel = PQgetCancel(m_conn);
        }
        PQsetNoticeReceiver(m_conn, ignoreNotice, nullptr);
        if (!setUpSession())
            throw lastFailure();
    }

    // The connection can take the next statement: open, and its server still takes writes.
    bool connected() const { return linked() && !m_leaveServer; }
    // The connection itself is open (the server may have refused a statement on it).
    bool linked() const { return m_conn && PQstatus(m_conn) == CONNECTION_OK; }

    DbError inDoubt(const DbError& e) const
    {
        return DbError(storageFailureText(QStringLiteral("保存时与数据库服务器的连接断开了, 不能确定修改是否已保存。"
                                                         "请重新打开记录查看后再决定是否重做。"),
                                          e.message()),
                       DbError::Cause::CommitInDoubt);
    }

    // Runs a step that changes nothing (a query outside a transaction, the start of one) once
    // more on a new connection when the old one turned out to be cut, so that the first list
    // opened after a server restart shows its rows instead of an error.
    template <typename Step> Result again(const Step& step)
    {
        try {
            return step();
        } catch (const DbError&) {
            if (m_inTransaction || !m_conn || connected())
                throw;
        }
        return step();
    }

    // A statement of its own (outside a transaction) that lost a conflict with another
    // workstation's transaction, or that the server refused for going read-only or away, is run
    // once more (on the new primary); inside a transaction the whole action is (see
    // onceMoreOnConflict, session.h).
    template <typename Step> Result onceMoreOnConflict(const Step& step)
    {
        try {
            return step();
        } catch (const DbError& e) {
            if (m_inTransaction || (e.cause() != DbError::Cause::Conflict && e.cause() != DbError::Cause::ServerGone))
                throw;
        }
        return step();
    }

    // The connection's last failure, which no result describes: a connection gone is said so.
    DbError lastFailure() const
    {
        const QString why = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        const bool gone = !m_conn || PQstatus(m_conn) != CONNECTION_OK;
        return DbError(storageFailureText(gone ? connectionLostAdvice() : QString(), why),
                       gone ? DbError::Cause::ServerGone : DbError::Cause::Other);
    }

    DbError failure(const PGresult* r) const
    {
        const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        if (!primary || (m_conn && PQstatus(m_conn) != CONNECTION_OK))
            return lastFailure();
        QString message = QString::fromUtf8(primary);
        if (const char* detail = PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL))
            message += QStringLiteral(" (%1)").arg(QString::fromUtf8(detail));
        const QLatin1String state(PQresultErrorField(r, PG_DIAG_SQLSTATE));
        // A serialization failure or a deadlock: the other workstation's change stands, this one
        // can be made again.
        if (state == QLatin1String("40001") || state == QLatin1String("40P01"))
            return DbError(QStringLiteral("%1 (%2)").arg(conflictMessage(), message), DbError::Cause::Conflict);
        // The server went read-only (demoted) or is shutting down: nothing of this was stored,
        // and the next step looks for the server that takes writes now.
        if (serverGoing(state)) {
            m_leaveServer = true;
            return DbError(storageFailureText(serverAdvice(state), message), DbError::Cause::ServerGone);
        }
        // The office's own rules (raised by its functions) speak for themselves; anything else
        // gets its first step.
        const char* context = PQresultErrorField(r, PG_DIAG_CONTEXT);
        if (context && std::strstr(context, "PL/pgSQL") && isOwnWords(message))
            return DbError(message);
        return DbError(storageFailureText(serverAdvice(state), message));
    }

    Result checked(PGresult* raw) const
    {
        Result r(raw, &PQclear);
        const ExecStatusType status = PQresultStatus(r.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw failure(r.get());
        return r;
    }

    Result simple(const char* text)
    {
        requireOpen();
        return checked(PQexec(m_conn, text));
    }

    // A statement's parameter types, asked of the server once per statement text.
    const Prepared& prepare(const QByteArray& text, int count)
    {
        const auto found = m_prepared.constFind(text);
        if (found != m_prepared.constEnd())
            return *found;
        if (m_prepared.size() >= 500) {
            checked(PQexec(m_conn, "DEALLOCATE ALL"));
            m_prepared.clear();
        }
        Prepared p;
        p.name = "carrental_" + QByteArray::number(++m_statements);
        checked(PQprepare(m_conn, p.name.constData(), text.constData(), 0, nullptr));
        const Result described = checked(PQdescribePrepared(m_conn, p.name.constData()));
        for (int i = 0; i < count; ++i)
            p.types.push_back(PQparamtype(described.get(), i));
        return *m_prepared.insert(text, p);
    }

    // Whole: the result comes back complete. RowByRow: the statement is only sent; its rows
    // are then read with PQgetResult.
    enum class Delivery
    {
        Whole,
        RowByRow
    };

    Result run(const QString& sql, const QVariantList& params, Delivery delivery = Delivery::Whole)
    {
        requireOpen();
        int count = 0;
        const QByteArray text = numberedPlaceholders(sql.toUtf8(), &count);
        if (count != params.size())
            throw DbError(QStringLiteral("参数个数不符: 语句需要 %1 个, 给了 %2 个").arg(count).arg(params.size()));
        if (count == 0)
            return delivery == Delivery::Whole
                       ? checked(PQexecParams(m_conn, text.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0))
                       : sent(PQsendQueryParams(m_conn, text.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0));

        const Prepared& p = prepare(text, count);
        std::vector<QByteArray> texts(static_cast<size_t>(count));
        std::vector<const char*> values(static_cast<size_t>(count), nullptr);
        for (int i = 0; i < count; ++i) {
            const QVariant& v = params[i];
            if (!v.isValid() || v.isNull())
                continue;
            const size_t at = static_cast<size_t>(i);
            texts[at] = parameterText(v);
            const Oid type = p.types[at];
            if ((type == kTimestamp || type == kTimestampTz || type == kDate) && !isDateText(texts[at]))
                throw DbError(
                    QStringLiteral("\"%1\" 不是日期时间 (应为 yyyy-MM-dd hh:mm:ss)").arg(QString::fromUtf8(texts[at])));
            values[at] = texts[at].constData();
        }
        return delivery == Delivery::Whole
                   ? checked(PQexecPrepared(m_conn, p.name.constData(), count, values.data(), nullptr, nullptr, 0))
                   : sent(PQsendQueryPrepared(m_conn, p.name.constData(), count, values.data(), nullptr, nullptr, 0));
    }

    Result sent(int ok) const
    {
        if (!ok)
            throw lastFailure();
        return Result(nullptr, &PQclear);
    }

    // The rows of a query, read into the record set as they arrive (libpq's single-row mode),
    // so that the whole result never sits in libpq's memory beside the record set. A failure
    // part way (the server cut off, a value the server cannot compute) throws, and the rows read
    // so far go with the record set.
    void fetchRows(const QString& sql, const QVariantList& params, RecordSet& rs,
                   const std::function<void()>& beforeRows, const std::function<bool()>& afterRow)
    {
        run(sql, params, Delivery::RowByRow);
        if (!PQsetSingleRowMode(m_conn)) {
            const DbError failed = lastFailure();
            while (PGresult* pending = PQgetResult(m_conn))
                PQclear(pending);
            throw failed;
        }
        rs = RecordSet();
        bool described = false;
        bool stopped = false;
        std::optional<DbError> error;
        // Every result is taken, also after a failure or a stop, so the connection is ready for
        // the next statement.
        while (PGresult* raw = PQgetResult(m_conn)) {
            const Result r(raw, &PQclear);
            const ExecStatusType status = PQresultStatus(raw);
            if (error || stopped)
                continue;
            if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) {
                if (!described) {
                    // The server has planned the statement and sends its first row (or says
                    // there is none).
                    if (beforeRows)
                        beforeRows();
                    describeColumns(raw, &rs);
                    described = true;
                }
                appendRows(raw, &rs);
                if (PQntuples(raw) > 0 && afterRow && !afterRow()) {
                    // The rest is not wanted: the server stops sending it.
                    stopped = true;
                    interrupt();
                }
            } else if (status != PGRES_COMMAND_OK) {
                error = failure(raw);
            }
        }
        if (stopped)
            return;
        if (error)
            throw *error;
        if (PQstatus(m_conn) != CONNECTION_OK)
            throw lastFailure();
    }

    PGconn* m_conn = nullptr;
    // What interrupt sends from another thread (libpq's cancel request is thread-safe).
    std::mutex m_cancelLock;
    PGcancel* m_cancel = nullptr;
    QString m_error;
    QByteArray m_location;
    QString m_shownLocation;
    // Set when the server said it takes no more writes; the next step connects elsewhere.
    mutable bool m_leaveServer = false;
    bool m_reconnecting = false;
    bool m_inTransaction = false;
    QHash<QByteArray, Prepared> m_prepared;
    int m_statements = 0;
};

} // namespace

std::unique_ptr<DbEngine> openPostgresEngine(const QString& uri)
{
    return std::make_unique<PostgresEngine>(uri);
}
