#include "data/session.h"

#include "common/prompts.h"
#include "data/integrity_check.h"
#include "data/location.h"
#include "data/schema_version.h"
#include "data/server_sign_in.h"
#include "data/sqlite_file_check.h"

QString gUserName;
QString gUserPassword;

namespace {
std::unique_ptr<clsCurrentDb>& sharedSession()
{
    static std::unique_ptr<clsCurrentDb> session;
    return session;
}

// One probe that every database of this system answers; another SQLite file or a text file
// fails it, and so does a file that only shares a table name or two with it. It only reads, so
// a file that fails it is left as it was.
void probeOurDatabase(DbEngine& engine)
{
    // An operator of a server who may not read the operators' table finds the tables in the
    // catalogue, and reads the others.
    if (engine.kind() == EngineKind::Postgres &&
        engine.query(QStringLiteral("select 1 from pg_class c where c.oid = to_regclass('\"管理员信息\"') and not "
                                    "has_table_privilege(c.oid, 'SELECT')"),
                     {})
                .RecordCount() > 0) {
        engine.query(QStringLiteral("select v.\"车牌号码\", c.\"客户名称\", r.\"合同编号\", r.\"合同状态\" from "
                                    "\"车辆信息\" v, \"客户信息\" c, \"汽车租赁信息\" r where 1=0"),
                     {});
        return;
    }
    engine.query(QStringLiteral("select a.\"ID\", a.\"名称\", a.\"密码\", v.\"车牌号码\", c.\"客户名称\", "
                                "r.\"合同编号\", r.\"合同状态\" from \"管理员信息\" a, \"车辆信息\" v, "
                                "\"客户信息\" c, \"汽车租赁信息\" r where 1=0"),
                 {});
}

// A full disk or a file that cannot be read is no foreign database: say what to fix.
QString openFailure(const QString& location, const DbError& e, bool probing)
{
    if (!isServerLocation(location)) {
        const QString problem = sqliteOpenFailure(location, e);
        if (!problem.isEmpty())
            return problem;
    }
    if (probing)
        return QStringLiteral("%1 不是本系统的数据库 (%2)").arg(locationForDisplay(location), e.message());
    return e.message();
}
} // namespace

clsCurrentDb::clsCurrentDb()
{
    for (;;) {
        const QString location = GetDataBaseFilePath();
        open(location, SchemaCheck::Required);
        if (isOpen())
            return;
        // A stored answer that names no database of ours would repeat at every start.
        if (m_foreign && isStoredLocation(location)) {
            if (replaceForeignStoredLocation(location, m_error))
                continue;
            return;
        }
        ShowMsg(m_error, vbInformation);
        return;
    }
}

clsCurrentDb::clsCurrentDb(const QString& location, SchemaCheck check)
{
    open(location, check);
}

clsCurrentDb::clsCurrentDb(const QString& location, const ServerLogin& login, SchemaCheck check)
{
    open(location, check, &login);
}

clsCurrentDb::~clsCurrentDb()
{
    if (m_engine) {
        if (m_depth > 0)
            m_engine->rollback();
        m_engine->close();
    }
}

void clsCurrentDb::open(const QString& location, SchemaCheck check, const ServerLogin* login)
{
    m_location = location;
    m_error.clear();
    m_foreign = false;
    m_gate = false;
    m_authenticationFailed = false;
    if (isServerLocation(location)) {
        // Once an operator has signed in, this program's every connection to the server is his.
        const std::optional<ServerLogin> signedIn = login ? std::nullopt : operatorLoginFor(location);
        m_engine = openPostgresEngine(location, login ? login : signedIn ? &*signedIn : nullptr);
    } else {
        m_engine = openSqliteEngine(location);
    }
    if (!m_engine->isOpen()) {
        m_error = m_engine->openError();
        m_authenticationFailed = m_engine->authenticationFailed();
        return;
    }
    bool probing = check != SchemaCheck::None;
    try {
        m_gate = !login && isGateConnection(*m_engine);
        if (m_gate) {
            m_engine->startUsing();
            return;
        }
        if (probing)
            probeOurDatabase(*m_engine);
        probing = false;
        // The version is read before anything is written (the journal mode), so a database of
        // a newer program is left exactly as it was.
        if (check != SchemaCheck::None) {
            const int version = schemaVersion(*this);
            if (check == SchemaCheck::Required || version > newestSchemaVersion())
                m_error = schemaVersionProblem(version, location);
            // A rule dropped or switched off by hand would let records break unseen.
            if (check == SchemaCheck::Required && m_error.isEmpty())
                m_error = schemaRulesProblem(findSchemaDifferences(*this), location);
            if (check == SchemaCheck::Required && m_error.isEmpty())
                m_error = rulesSwitchedOff(*this);
        }
        if (m_error.isEmpty())
            m_engine->startUsing();
    } catch (const DbError& e) {
        m_error = openFailure(location, e, probing);
        m_foreign = probing && (isServerLocation(location) || sqliteOpenFailure(location, e).isEmpty());
    }
    if (!m_error.isEmpty()) {
        m_engine->close();
        m_engine.reset();
    }
}

bool clsCurrentDb::isReadOnly() const
{
    return m_engine && m_engine->isReadOnly();
}

bool clsCurrentDb::isOpen() const
{
    return m_engine && m_engine->isOpen();
}

EngineKind clsCurrentDb::engine() const
{
    return m_engine ? m_engine->kind() : EngineKind::Sqlite;
}

namespace {
DbEngine& engineOf(const std::unique_ptr<DbEngine>& engine, const QString& error)
{
    if (!engine || !engine->isOpen())
        throw DbError(error.isEmpty() ? QStringLiteral("数据库没有连接") : error);
    return *engine;
}
} // namespace

RecordSet clsCurrentDb::OpenRecordset(const QString& strSql, const QVariantList& params)
{
    return OpenRecordset(strSql, params, {});
}

RecordSet clsCurrentDb::OpenRecordset(const QString& strSql, const QVariantList& params,
                                      const std::function<void()>& beforeRows)
{
    QString sql = strSql.trimmed();
    sql.remove(QLatin1Char(';'));
    return engineOf(m_engine, m_error).query(sql, params, beforeRows);
}

void clsCurrentDb::readRows(const QString& strSql, const QVariantList& params, RecordSet& rows,
                            const std::function<bool()>& afterRow)
{
    QString sql = strSql.trimmed();
    sql.remove(QLatin1Char(';'));
    engineOf(m_engine, m_error).read(sql, params, rows, {}, afterRow);
}

void clsCurrentDb::interrupt()
{
    if (m_engine)
        m_engine->interrupt();
}

std::unique_ptr<clsCurrentDb> clsCurrentDb::openReader(const QString& location)
{
    auto reader = std::make_unique<clsCurrentDb>(location, SchemaCheck::None);
    if (reader->m_engine) {
        try {
            reader->m_engine->startReading();
        } catch (const DbError& e) {
            reader->m_error = e.message();
            reader->m_engine->close();
            reader->m_engine.reset();
        }
    }
    return reader;
}

QString clsCurrentDb::passwordVerifier(const QString& role, const QString& password)
{
    return engineOf(m_engine, m_error).passwordVerifier(role, password);
}

int clsCurrentDb::ExeSql(const QString& sSql, const QVariantList& params)
{
    return engineOf(m_engine, m_error).execute(sSql, params);
}

void clsCurrentDb::executeScript(const QString& script)
{
    engineOf(m_engine, m_error).executeScript(script);
}

void clsCurrentDb::beginWrite()
{
    if (m_depth == 0)
        engineOf(m_engine, m_error).beginWrite();
    ++m_depth;
}

void clsCurrentDb::commit()
{
    if (m_depth == 0)
        return;
    if (m_depth == 1) {
        try {
            engineOf(m_engine, m_error).commit();
        } catch (...) {
            m_depth = 0;
            if (m_engine)
                m_engine->rollback();
            throw;
        }
    }
    --m_depth;
}

void clsCurrentDb::rollback()
{
    if (m_depth == 0)
        return;
    // An inner failure undoes the whole outer transaction.
    m_depth = 0;
    if (m_engine)
        m_engine->rollback();
}

clsCurrentDb& gCurrentDb()
{
    std::unique_ptr<clsCurrentDb>& session = sharedSession();
    if (!session)
        session = std::make_unique<clsCurrentDb>();
    return *session;
}

bool hasCurrentDb()
{
    return sharedSession() != nullptr;
}

void setCurrentDb(std::unique_ptr<clsCurrentDb> session)
{
    sharedSession() = std::move(session);
}

void ClearSession()
{
    gUserPassword.clear();
    gUserName.clear();
    forgetOperatorLogin();
    sharedSession().reset();
}

std::optional<QVariant> GetSqlValue(const QString& sql, const QVariantList& params)
{
    const RecordSet rs = gCurrentDb().OpenRecordset(sql, params);
    if (rs.RecordCount() == 0 || rs.fieldCount() == 0)
        return std::nullopt;
    return rs.value(0, 0);
}
