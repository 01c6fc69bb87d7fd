// SQLite through its C API on the connection that Qt SQL opened: Qt's own query objects cost a
// value object per cell, which is too slow for a list of 100,000 contracts.
#include "data/db_error.h"
#include "data/engine.h"
#include "data/field_kinds.h"
#include "data/sqlite_file_check.h"
#include "data/sqlite_journal.h"
#include "data/storage_failure.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <sqlite3.h>

namespace {

DbError::Cause causeOf(sqlite3* db)
{
    switch (sqlite3_errcode(db)) {
    case SQLITE_FULL:
        return DbError::Cause::DiskFull;
    case SQLITE_READONLY:
        return DbError::Cause::ReadOnly;
    case SQLITE_CANTOPEN:
        return DbError::Cause::CannotOpen;
    case SQLITE_IOERR:
        return DbError::Cause::InputOutput;
    default:
        return DbError::Cause::Other;
    }
}

// What happened and what to do first, then SQLite's own text. The office's rules (triggers)
// speak for themselves.
QString failureText(sqlite3* db, const QString& own)
{
    const int code = sqlite3_extended_errcode(db);
    QString advice = sqliteStorageAdvice(code);
    if (advice.isEmpty() && code == SQLITE_CONSTRAINT_TRIGGER)
        return own;
    if (advice.isEmpty() && (code & 0xFF) == SQLITE_CONSTRAINT)
        advice = QString::fromUtf8(kRuleFailureAdvice);
    return storageFailureText(advice, own);
}

DbError engineError(sqlite3* db)
{
    return DbError(failureText(db, QString::fromUtf8(sqlite3_errmsg(db))), causeOf(db));
}

QString nextConnectionName(const char* prefix)
{
    static QAtomicInt counter;
    return QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(counter.fetchAndAddRelaxed(1));
}

class Statement
{
public:
    Statement(sqlite3* db, const QString& sql) : m_db(db)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &m_stmt, nullptr) != SQLITE_OK)
            throw engineError(db);
        if (!m_stmt)
            throw DbError(QStringLiteral("空的 SQL 语句"));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(const QVariantList& params)
    {
        if (params.size() != sqlite3_bind_parameter_count(m_stmt))
            throw DbError(QStringLiteral("参数个数不符: 语句需要 %1 个, 给了 %2 个")
                              .arg(sqlite3_bind_parameter_count(m_stmt))
                              .arg(params.size()));
        for (int i = 0; i < params.size(); ++i) {
            const QVariant& v = params[i];
            const int at = i + 1;
            int rc;
            if (!v.isValid() || v.isNull()) {
                rc = sqlite3_bind_null(m_stmt, at);
            } else {
                switch (v.typeId()) {
                case QMetaType::Bool:
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                    rc = sqlite3_bind_int64(m_stmt, at, v.toLongLong());
                    break;
                case QMetaType::Double:
                    rc = sqlite3_bind_double(m_stmt, at, storableNumber(v.toDouble()));
                    break;
                default: {
                    const QByteArray bytes = storableText(v).toUtf8();
                    rc = sqlite3_bind_text(m_stmt, at, bytes.constData(), static_cast<int>(bytes.size()),
                                           SQLITE_TRANSIENT);
                }
                }
            }
            if (rc != SQLITE_OK)
                throw engineError(m_db);
        }
    }

    // SQLITE_ROW or SQLITE_DONE; anything else is thrown.
    int step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw engineError(m_db);
        return rc;
    }
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

class SqliteEngine final : public DbEngine
{
public:
    explicit SqliteEngine(const QString& path) : m_path(path), m_name(nextConnectionName("carrental-sqlite"))
    {
        m_error = sqliteFileProblem(path);
        if (!m_error.isEmpty())
            return;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        // mode=rw: a missing file is an error, never a new empty database.
        db.setDatabaseName(QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/")) +
                           QStringLiteral("?mode=rw"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=15000"));
        if (!db.open()) {
            m_error = db.lastError().text();
            return;
        }
        const QVariant handle = db.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            m_db = *static_cast<sqlite3* const*>(handle.data());
        if (!m_db) {
            m_error = QStringLiteral("无法取得 SQLite 连接");
            return;
        }
        // SQLite falls back to reading when the file is write-protected.
        m_readOnly = sqlite3_db_readonly(m_db, "main") == 1;
    }

    ~SqliteEngine() override { close(); }

    EngineKind kind() const override { return EngineKind::Sqlite; }
    bool isOpen() const override { return m_db != nullptr; }
    sqlite3* sqliteHandle() const override { return m_db; }
    QString openError() const override { return m_error; }
    bool isReadOnly() const override { return m_readOnly; }

    void startUsing() override
    {
        requireOpen();
        if (m_readOnly)
            return;
        // Changing the journal mode writes the file's header; a failure here is a full disk or a
        // file that cannot be written after all.
        if (sqlite3_exec(m_db, journalModePragma(m_path).constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw engineError(m_db);
        sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    }

    void read(const QString& sql, const QVariantList& params, RecordSet& rs, const std::function<void()>& beforeRows,
              const std::function<bool()>& afterRow) override
    {
        requireOpen();
        Statement st(m_db, sql);
        st.bind(params);
        if (beforeRows)
            beforeRows();
        sqlite3_stmt* s = st.get();
        rs = RecordSet();
        const int columns = sqlite3_column_count(s);
        // A column without a declared type (a view's computed column) takes its kind from its
        // first value; its nulls before that are kept as nulls of any kind.
        std::vector<char> undecided(static_cast<size_t>(columns), 0);
        for (int c = 0; c < columns; ++c) {
            const char* decl = sqlite3_column_decltype(s, c);
            const std::optional<FieldKind> kind = kindFromDeclaredType(decl ? QString::fromUtf8(decl) : QString());
            rs.addField(QString::fromUtf8(sqlite3_column_name(s, c)), kind.value_or(FieldKind::Text));
            undecided[static_cast<size_t>(c)] = !kind.has_value();
        }
        while (st.step() == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                const size_t ci = static_cast<size_t>(c);
                // A text column's null is a null text: one call of the C API instead of two.
                if (!undecided[ci] && rs.field(c).kind != FieldKind::Number) {
                    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                    if (!text) {
                        rs.appendNull(c);
                        continue;
                    }
                    const auto size = static_cast<size_t>(sqlite3_column_bytes(s, c));
                    qint64 key = 0;
                    if (rs.field(c).kind != FieldKind::Date)
                        rs.appendText(c, text, size);
                    else if (RecordSet::parseDateKey(std::string_view(text, size), &key))
                        rs.appendDate(c, key);
                    else
                        rs.appendNull(c);
                    continue;
                }
                const int type = sqlite3_column_type(s, c);
                if (type == SQLITE_NULL) {
                    rs.appendNull(c);
                    continue;
                }
                if (undecided[ci]) {
                    rs.setFieldKind(c, (type == SQLITE_INTEGER || type == SQLITE_FLOAT) ? FieldKind::Number
                                                                                        : FieldKind::Text);
                    undecided[ci] = 0;
                }
                switch (rs.field(c).kind) {
                case FieldKind::Number:
                    rs.appendNumber(c, sqlite3_column_double(s, c));
                    break;
                case FieldKind::Date: {
                    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                    qint64 key = 0;
                    if (text && RecordSet::parseDateKey(
                                    std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(s, c))), &key))
                        rs.appendDate(c, key);
                    else
                        rs.appendNull(c);
                    break;
                }
                default: {
                    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                    rs.appendText(c, text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, c)));
                }
                }
            }
            rs.endRow();
            if (afterRow && !afterRow())
                return;
        }
    }

    void interrupt() override
    {
        if (m_db)
            sqlite3_interrupt(m_db);
    }

    // A reader maps the file instead of copying its pages, where the file is on this machine.
    void startReading() override
    {
        requireOpen();
        sqlite3_exec(m_db, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
        // It writes nothing, not even the statistics on closing.
        m_readOnly = true;
        if (!isNetworkFileSystemType(fileSystemTypeOf(m_path)))
            sqlite3_exec(m_db, "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr);
    }

    int execute(const QString& sql, const QVariantList& params) override
    {
        requireOpen();
        Statement st(m_db, sql);
        st.bind(params);
        while (st.step() == SQLITE_ROW) {
        }
        return sqlite3_changes(m_db);
    }

    void executeScript(const QString& script) override
    {
        requireOpen();
        char* message = nullptr;
        if (sqlite3_exec(m_db, script.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            const QString own = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
            sqlite3_free(message);
            throw DbError(failureText(m_db, own), causeOf(m_db));
        }
    }

    // IMMEDIATE takes the write lock at once (waiting up to the busy timeout), so two copies of
    // the program that read and then write cannot dead-lock each other into "database is locked".
    void beginWrite() override { executeScript(QStringLiteral("BEGIN IMMEDIATE")); }
    void commit() override { executeScript(QStringLiteral("COMMIT")); }
    void rollback() override
    {
        if (m_db && !sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }

    void close() override
    {
        if (m_name.isEmpty())
            return;
        // Statistics brought up to date where this session's queries would gain from them (cheap
        // when nothing changed much).
        if (m_db && !m_readOnly)
            sqlite3_exec(m_db, "PRAGMA optimize", nullptr, nullptr, nullptr);
        m_db = nullptr;
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
        m_name.clear();
    }

private:
    void requireOpen() const
    {
        if (!m_db)
            throw DbError(m_error.isEmpty() ? QStringLiteral("数据库没有连接") : m_error);
    }

    QString m_path;
    QString m_name;
    QString m_error;
    sqlite3* m_db = nullptr;
    bool m_readOnly = false;
};

} // namespace

std::unique_ptr<DbEngine> openSqliteEngine(const QString& path)
{
    return std::make_unique<SqliteEngine>(path);
}
