#include "data/sign_in.h"

#include "data/action_log.h"
#include "data/password.h"
#include "data/session.h"
#include "data/sign_in_failures_table.h"

#include <QtGlobal>
#include <cmath>

namespace {
constexpr int kFreeFailures = 2;
constexpr int kLongestWait = 30;

QString table()
{
    return QLatin1Char('"') + QString::fromUtf8(kSignInFailuresTable) + QLatin1Char('"');
}

// The database's clock in seconds since 1970.
QString nowExpression(EngineKind engine)
{
    return engine == EngineKind::Postgres ? QStringLiteral("CAST(extract(epoch from clock_timestamp()) AS DOUBLE "
                                                           "PRECISION)")
                                          : QStringLiteral("((julianday('now') - 2440587.5) * 86400.0)");
}

int secondsLeft(double until, double now)
{
    return until > now ? qMax(1, static_cast<int>(std::ceil(until - now))) : 0;
}

// Seconds still to wait for this name; 0 when the count cannot be read (no such table yet).
int waitInForce(clsCurrentDb& db, const QString& name)
{
    try {
        const RecordSet rs = db.OpenRecordset(
            QStringLiteral("select \"等待到\", %1 from %2 where \"名称\"=?").arg(nowExpression(db.engine()), table()),
            {name});
        return rs.RecordCount() == 0 ? 0 : secondsLeft(rs.number(0, 0), rs.number(0, 1));
    } catch (const DbError&) {
        return 0;
    }
}

// The attempt's row in the log, in the transaction that keeps the failure count: both are
// written for a known and an unknown name alike.
void logAttempt(clsCurrentDb& db, const QString& name, std::optional<qint64> id, const QString& action)
{
    writeActionLog(db, ActionLogEntry{QStringLiteral("管理员信息"), id, action, QString(), name});
}

int recordFailure(clsCurrentDb& db, const QString& name, std::optional<qint64> id)
{
    if (db.isReadOnly())
        return 0;
    try {
        WriteTransaction tx(db);
        db.ExeSql(QStringLiteral("insert into %1 (\"名称\",\"失败次数\",\"等待到\") values (?,1,0) on conflict "
                                 "(\"名称\") do update set \"失败次数\" = %1.\"失败次数\" + 1")
                      .arg(table()),
                  {name});
        const RecordSet rs = db.OpenRecordset(
            QStringLiteral("select \"失败次数\", %1 from %2 where \"名称\"=?").arg(nowExpression(db.engine()), table()),
            {name});
        const int wait = signInWaitSeconds(static_cast<int>(rs.number(0, 0)));
        db.ExeSql(QStringLiteral("update %1 set \"等待到\"=? where \"名称\"=?").arg(table()),
                  {rs.number(0, 1) + wait, name});
        logAttempt(db, name, id, actionlog::signInRefused);
        tx.commit();
        return wait;
    } catch (const DbError&) {
        return 0;
    }
}

void clearFailures(clsCurrentDb& db, const QString& name, std::optional<qint64> id)
{
    if (db.isReadOnly())
        return;
    try {
        WriteTransaction tx(db);
        db.ExeSql(QStringLiteral("delete from %1 where \"名称\"=?").arg(table()), {name});
        logAttempt(db, name, id, actionlog::signedIn);
        tx.commit();
    } catch (const DbError&) {
    }
}
} // namespace

int signInWaitSeconds(int failures)
{
    if (failures <= kFreeFailures)
        return 0;
    const int doublings = failures - kFreeFailures - 1;
    return doublings >= 5 ? kLongestWait : qMin(kLongestWait, 1 << doublings);
}

SignInResult attemptSignIn(clsCurrentDb& db, const QString& name, const QString& typed)
{
    SignInResult result;
    // A name with a NUL can match no row, and no database keeps it as typed.
    const bool storable = !name.contains(QChar(u'\0'));
    if (storable) {
        result.waitSeconds = waitInForce(db, name);
        if (result.waitSeconds > 0) {
            result.outcome = SignInResult::Outcome::Waiting;
            return result;
        }
    }
    std::optional<QString> stored;
    std::optional<qint64> id;
    if (storable) {
        const RecordSet rs = db.OpenRecordset(QStringLiteral("Select * From \"管理员信息\" Where \"名称\"=?"), {name});
        if (rs.RecordCount() == 1) {
            stored = rs.text(0, QStringLiteral("密码"));
            id = static_cast<qint64>(rs.number(0, rs.fieldIndex(QStringLiteral("ID"))));
        }
    }
    if (verifyPasswordInConstantTime(stored, typed)) {
        clearFailures(db, name, id);
        result.outcome = SignInResult::Outcome::Accepted;
        result.adminId = id;
        return result;
    }
    result.outcome = SignInResult::Outcome::Refused;
    result.waitSeconds = storable ? recordFailure(db, name, id) : 0;
    return result;
}
