#pragma once
// Where a benchmark's made rows go, table by table, each table's rows in one column order:
// SQLite inserts prepared once and bound per row, or PostgreSQL's COPY. With plain set, each
// table is first made bare (no types, keys, checks, indexes or triggers): the floor of the same
// rows.
#include "data/db_error.h"
#include "data/session.h"

#include <QByteArray>
#include <QLocale>
#include <QStringList>
#include <QVariantList>
#include <libpq-fe.h>
#include <sqlite3.h>

// Where the made rows go: one table after the other, its rows in the given column order.
class RowSink
{
public:
    virtual ~RowSink() = default;
    virtual void begin(const char* table, const char* columns) = 0;
    virtual void row(const QVariantList& values) = 0;
    virtual void end() = 0;
    // A statement of the benchmark's own between tables (no rows bound); throws when refused.
    virtual void exec(const QByteArray& sql) = 0;
    // The rows go into bare tables: the floor of the same rows.
    virtual bool plain() const = 0;
    virtual EngineKind engine() const = 0;

protected:
    static QStringList columnList(const char* columns)
    {
        return QString::fromUtf8(columns).split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
};

// SQLite: each table's insert prepared once and bound per row, all in the caller's
// transaction. With plain set, each table is first made bare (no types, keys, checks, indexes
// or triggers): the floor of the same inserts.
class InsertSink final : public RowSink
{
public:
    InsertSink(sqlite3* db, bool plain) : m_db(db), m_plain(plain) {}
    ~InsertSink() override { sqlite3_finalize(m_statement); }
    void begin(const char* table, const char* columns) override
    {
        const QStringList names = columnList(columns);
        QStringList quoted, marks;
        for (const QString& n : names) {
            quoted << QLatin1Char('"') + n + QLatin1Char('"');
            marks << QStringLiteral("?");
        }
        if (m_plain)
            exec(QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (%2)")
                     .arg(QString::fromUtf8(table), quoted.join(QLatin1Char(',')))
                     .toUtf8());
        const QByteArray sql =
            QStringLiteral("insert into \"%1\" (%2) values (%3)")
                .arg(QString::fromUtf8(table), quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                .toUtf8();
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &m_statement, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }
    void row(const QVariantList& values) override
    {
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& v = values[i];
            if (!v.isValid() || v.isNull()) {
                sqlite3_bind_null(m_statement, i + 1);
            } else if (v.typeId() == QMetaType::Double) {
                sqlite3_bind_double(m_statement, i + 1, v.toDouble());
            } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
                sqlite3_bind_int64(m_statement, i + 1, v.toLongLong());
            } else {
                const QByteArray text = v.toString().toUtf8();
                sqlite3_bind_text(m_statement, i + 1, text.constData(), static_cast<int>(text.size()),
                                  SQLITE_TRANSIENT);
            }
        }
        if (sqlite3_step(m_statement) != SQLITE_DONE)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        sqlite3_reset(m_statement);
    }
    // The statement goes with its table, so that nothing holds the file once the rows are in.
    void end() override
    {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
    bool plain() const override { return m_plain; }
    EngineKind engine() const override { return EngineKind::Sqlite; }
    void exec(const QByteArray& sql) override
    {
        char* message = nullptr;
        if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            const QString why = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
            sqlite3_free(message);
            throw DbError(why);
        }
    }

private:
    sqlite3* m_db;
    bool m_plain;
    sqlite3_stmt* m_statement = nullptr;
};

// PostgreSQL: COPY ... FROM STDIN in the text format, a megabyte at a time.
class CopySink final : public RowSink
{
public:
    CopySink(PGconn* conn, bool plain) : m_conn(conn), m_plain(plain) {}
    void begin(const char* table, const char* columns) override
    {
        if (m_plain) {
            // A temporary table comes first in the search path: the COPY below goes to it.
            const QByteArray bare =
                QStringLiteral("CREATE TEMP TABLE \"%1\" (LIKE \"%1\" INCLUDING DEFAULTS INCLUDING IDENTITY)")
                    .arg(QString::fromUtf8(table))
                    .toUtf8();
            PQclear(PQexec(m_conn, bare.constData()));
        }
        QStringList quoted;
        for (const QString& n : columnList(columns))
            quoted << QLatin1Char('"') + n + QLatin1Char('"');
        m_table = QString::fromUtf8(table);
        m_copy = QStringLiteral("COPY \"%1\" (%2) FROM STDIN").arg(m_table, quoted.join(QLatin1Char(','))).toUtf8();
        m_rows = 0;
        m_nextAnalyze = kFirstAnalyze;
        startCopy();
    }
    void row(const QVariantList& values) override
    {
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i > 0)
                m_buffer += '\t';
            append(values[i]);
        }
        m_buffer += '\n';
        if (m_buffer.size() > (1 << 20))
            flush();
        // The rules' statements are planned for the table as its statistics say it is: for an
        // empty one they would scan it whole for each row. Counted again as it grows tenfold.
        if (!m_plain && ++m_rows == m_nextAnalyze) {
            end();
            exec(QStringLiteral("ANALYZE \"%1\"").arg(m_table).toUtf8());
            m_nextAnalyze *= 10;
            startCopy();
        }
    }
    void end() override
    {
        flush();
        if (PQputCopyEnd(m_conn, nullptr) != 1)
            throw DbError(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
        PGresult* r = PQgetResult(m_conn);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        while ((r = PQgetResult(m_conn)))
            PQclear(r);
        if (!ok)
            throw DbError(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
    }

    bool plain() const override { return m_plain; }
    EngineKind engine() const override { return EngineKind::Postgres; }
    void exec(const QByteArray& sql) override
    {
        PGresult* r = PQexec(m_conn, sql.constData());
        const ExecStatusType status = PQresultStatus(r);
        PQclear(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw DbError(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
    }

private:
    static constexpr qint64 kFirstAnalyze = 1000;
    void startCopy()
    {
        PGresult* r = PQexec(m_conn, m_copy.constData());
        const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
        PQclear(r);
        if (!ok)
            throw DbError(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
    }
    void append(const QVariant& v)
    {
        if (!v.isValid() || v.isNull()) {
            m_buffer += "\\N";
            return;
        }
        if (v.typeId() == QMetaType::Double) {
            m_buffer += QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
            return;
        }
        // The text format's escapes: backslash, tab, newline and carriage return.
        for (const char c : v.toString().toUtf8()) {
            switch (c) {
            case '\\':
                m_buffer += "\\\\";
                break;
            case '\t':
                m_buffer += "\\t";
                break;
            case '\n':
                m_buffer += "\\n";
                break;
            case '\r':
                m_buffer += "\\r";
                break;
            default:
                m_buffer += c;
            }
        }
    }
    void flush()
    {
        if (!m_buffer.isEmpty() && PQputCopyData(m_conn, m_buffer.constData(), static_cast<int>(m_buffer.size())) != 1)
            throw DbError(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
        m_buffer.clear();
    }

    PGconn* m_conn;
    bool m_plain;
    QByteArray m_buffer;
    QString m_table;
    QByteArray m_copy;
    qint64 m_rows = 0;
    qint64 m_nextAnalyze = kFirstAnalyze;
};

// Whether a server database already holds this system's tables (filled before, or being
// filled by another run).
inline bool serverHasTables(clsCurrentDb& db)
{
    const RecordSet tables =
        db.OpenRecordset(QStringLiteral("select count(*) from information_schema.tables where table_name = ?"),
                         {QStringLiteral("汽车租赁信息")});
    return tables.number(0, 0) > 0;
}

// A libpq connection for filling a server database, in UTF-8 with ISO dates; throws when it
// cannot be made. Finishing it is the caller's.
inline PGconn* connectToFill(const QString& location)
{
    PGconn* conn = PQconnectdb(location.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString why = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        throw DbError(why);
    }
    PQclear(PQexec(conn, "SET client_encoding TO 'UTF8'; SET datestyle TO ISO, YMD"));
    return conn;
}

// The rows fill gives, through COPY in one transaction, then ANALYZE; throws when the commit is
// refused.
template <typename Fill> void copyCommitted(PGconn* conn, Fill&& fill)
{
    PQclear(PQexec(conn, "BEGIN"));
    {
        CopySink sink(conn, false);
        fill(sink);
    }
    PGresult* r = PQexec(conn, "COMMIT");
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!ok)
        throw DbError(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    PQclear(PQexec(conn, "ANALYZE"));
}
