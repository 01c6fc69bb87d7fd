#include "data/server_sign_in.h"

#include "data/db_error.h"
#include "data/session.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace {

struct SignedIn
{
    QString location;
    QString name;
    QString password;
    QString workstation;
    QString loginRole;
    QString role;
};

std::mutex& registryLock()
{
    static std::mutex lock;
    return lock;
}

std::optional<SignedIn>& registry()
{
    static std::optional<SignedIn> signedIn;
    return signedIn;
}

struct Reservation
{
    bool waiting = false;
    int waitSeconds = 0; // waiting: what is left; else the wait should this attempt fail
    QString loginRole;
};

using Query = std::function<RecordSet(const QString&, const QVariantList&)>;

// The server's throttle: the attempt counted, or the wait still in force.
Reservation reserve(const Query& query, const QString& name, const QString& workstation)
{
    const RecordSet rs = query(QStringLiteral("select o_wait, case when o_waiting then 1 else 0 end, o_role from "
                                              "cr_sign_in_begin(?, ?, ?)"),
                               {name, unknownSignInName(name), workstation});
    Reservation r;
    if (rs.RecordCount() == 0)
        throw DbError(QStringLiteral("服务器的登录检查没有回答"));
    r.waitSeconds = static_cast<int>(rs.number(0, 0));
    r.waiting = rs.number(0, 1) != 0;
    r.loginRole = rs.text(0, 2);
    return r;
}

// A new connection of the signed-in operator: the server's check first, through a gate
// connection of its own. A short wait (another workstation guessing his name) is waited out
// once.
void reserveThroughGate(const SignedIn& s)
{
    const std::unique_ptr<DbEngine> gate = openPostgresEngine(s.location);
    if (!gate->isOpen())
        throw DbError(gate->openError());
    const Query query = [&](const QString& sql, const QVariantList& params) { return gate->query(sql, params); };
    for (int attempt = 0;; ++attempt) {
        const Reservation r = reserve(query, s.name, s.workstation);
        if (!r.waiting)
            return;
        if (attempt > 0 || r.waitSeconds > kLongestNameWait)
            throw DbError(QStringLiteral("登录失败次数太多,请等%1秒后再试!").arg(r.waitSeconds));
        std::this_thread::sleep_for(std::chrono::milliseconds(r.waitSeconds * 1000 + 50));
    }
}

ServerLogin loginOf(const SignedIn& s, bool logFirst)
{
    ServerLogin login;
    login.user = s.loginRole;
    login.password = s.password;
    auto first = std::make_shared<bool>(logFirst);
    login.afterConnect = [first](DbEngine& engine) {
        engine.query(QStringLiteral("select cr_signed_in(?)"), {*first});
        *first = false;
    };
    login.beforeReconnect = [s] { reserveThroughGate(s); };
    return login;
}

} // namespace

bool isGateConnection(DbEngine& engine)
{
    if (engine.kind() != EngineKind::Postgres)
        return false;
    return engine
               .query(QStringLiteral("select 1 where to_regprocedure('cr_sign_in_begin(text,text,text)') is not null "
                                     "and to_regclass('\"车辆信息\"') is not null and not "
                                     "has_table_privilege(to_regclass('\"车辆信息\"'), 'SELECT')"),
                      {})
               .RecordCount() > 0;
}

SignInResult attemptServerSignIn(clsCurrentDb& gate, const QString& name, const QString& typed,
                                 std::unique_ptr<clsCurrentDb>* session, const QString& workstation)
{
    SignInResult result;
    // A name with a NUL names no operator, and the server keeps no such text.
    if (name.contains(QChar(u'\0')))
        return result;
    SignedIn s{gate.location(), name,
               typed,           workstation.isEmpty() ? thisWorkstation() : workstation.left(kLongestNameLength),
               QString(),       QString()};
    const Query query = [&](const QString& sql, const QVariantList& params) { return gate.OpenRecordset(sql, params); };
    const Reservation r = reserve(query, name, s.workstation);
    if (r.waiting) {
        result.outcome = SignInResult::Outcome::Waiting;
        result.waitSeconds = r.waitSeconds;
        return result;
    }
    s.loginRole = r.loginRole;
    auto db = std::make_unique<clsCurrentDb>(s.location, loginOf(s, true), clsCurrentDb::SchemaCheck::Required);
    if (!db->isOpen()) {
        if (!db->authenticationFailed())
            throw DbError(db->openError());
        gate.OpenRecordset(QStringLiteral("select cr_sign_in_refused(?, ?, ?)"),
                           {name, unknownSignInName(name), s.workstation});
        result.outcome = SignInResult::Outcome::Refused;
        result.waitSeconds = r.waitSeconds;
        return result;
    }
    const RecordSet who = db->OpenRecordset(QStringLiteral("select cr_operator_id(), cr_operator_role()"));
    result.outcome = SignInResult::Outcome::Accepted;
    result.adminId = static_cast<qint64>(who.number(0, 0));
    s.role = who.text(0, 1);
    {
        const std::lock_guard<std::mutex> lock(registryLock());
        registry() = s;
    }
    if (session)
        *session = std::move(db);
    return result;
}

SignInResult signInAsTheDatabaseAsks(clsCurrentDb& db, const QString& name, const QString& typed)
{
    if (!db.isGate())
        return attemptSignIn(db, name, typed);
    std::unique_ptr<clsCurrentDb> session;
    const SignInResult result = attemptServerSignIn(db, name, typed, &session);
    if (session)
        setCurrentDb(std::move(session));
    return result;
}

std::optional<ServerLogin> operatorLoginFor(const QString& location)
{
    std::optional<SignedIn> s;
    {
        const std::lock_guard<std::mutex> lock(registryLock());
        if (registry() && registry()->location == location)
            s = registry();
    }
    if (!s)
        return std::nullopt;
    try {
        reserveThroughGate(*s);
    } catch (const DbError&) {
        // The connection then fails as the server refuses the password; it says why.
    }
    return loginOf(*s, false);
}

void forgetOperatorLogin()
{
    const std::lock_guard<std::mutex> lock(registryLock());
    registry().reset();
}

QString signedInServerRole()
{
    const std::lock_guard<std::mutex> lock(registryLock());
    return registry() ? registry()->role : QString();
}
