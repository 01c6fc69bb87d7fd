#include "data/sign_in.h"

#include "data/action_log.h"
#include "data/password.h"
#include "data/session.h"
#include "data/settings.h"
#include "data/sign_in_failures_table.h"

#include <QSysInfo>
#include <QtGlobal>
#include <cmath>
#include <sodium.h>
#include <stdexcept>

namespace {
constexpr int kFreeFailures = 2;
constexpr int kLongestWait = 30;

QString table()
{
    return QLatin1Char('"') + QString::fromUtf8(kSignInFailuresTable) + QLatin1Char('"');
}

QString everyWorkstation()
{
    return QString::fromUtf8(kEveryWorkstation);
}

// The database's clock in seconds since 1970.
QString nowExpression(EngineKind engine)
{
    return engine == EngineKind::Postgres ? QStringLiteral("CAST(extract(epoch from clock_timestamp()) AS DOUBLE "
                                                           "PRECISION)")
                                          : QStringLiteral("((julianday('now') - 2440587.5) * 86400.0)");
}

struct Count
{
    int failures = 0;
    double until = 0;
};

struct Reservation
{
    bool waiting = false; // a wait is in force: the password is not to be looked at
    int waitSeconds = 0;  // waiting: what is left; else the wait should this attempt fail
};

// The wait for the next attempt after this many failures of the name on every workstation:
// short, so that a name under attack from one workstation still signs in at another.
int everyWorkstationWait(int failures)
{
    return qMin(kLongestNameWait, signInWaitSeconds(failures));
}

void storeCount(clsCurrentDb& db, const QString& name, const QString& workstation, const Count& count)
{
    db.ExeSql(
        QStringLiteral("insert into %1 (\"名称\",\"工作站\",\"失败次数\",\"等待到\") values (?,?,?,?) on conflict "
                       "(\"名称\",\"工作站\") do update set \"失败次数\"=excluded.\"失败次数\", "
                       "\"等待到\"=excluded.\"等待到\"")
            .arg(table()),
        {name, workstation, count.failures, count.until});
}

// One atomic step, before the password is looked at: the waits in force for the name on this
// workstation and everywhere are read, and when none holds, this attempt is counted as a
// failure at once (a sign-in takes it back). Attempts made at the same moment follow one
// another through the writing lock, so one wait lets one password be checked.
Reservation reserveAttempt(clsCurrentDb& db, const QString& name, const QString& workstation)
{
    Reservation r;
    if (db.isReadOnly())
        return r;
    try {
        WriteTransaction tx(db);
        const RecordSet rs = db.OpenRecordset(
            QStringLiteral(
                "select \"工作站\", \"失败次数\", \"等待到\", %1 from %2 where \"名称\"=? and \"工作站\" in (?,?)")
                .arg(nowExpression(db.engine()), table()),
            {name, workstation, everyWorkstation()});
        Count here, everywhere;
        const double now = rs.RecordCount() > 0 ? rs.number(0, 3) : 0;
        double until = 0;
        for (int row = 0; row < rs.RecordCount(); ++row) {
            Count& count = rs.text(row, 0) == workstation ? here : everywhere;
            count.failures = static_cast<int>(qBound(0.0, rs.number(row, 1), 1e6));
            count.until = rs.number(row, 2);
            // No wait is ever set longer than the longest: a later moment (a clock set back, a
            // value written by hand) is cut to it, so that it ends.
            if (!std::isfinite(count.until) || count.until > now + kLongestWait) {
                count.until = now + kLongestWait;
                storeCount(db, name, rs.text(row, 0), count);
            }
            until = qMax(until, count.until);
        }
        if (rs.RecordCount() > 0 && until > now) {
            r.waiting = true;
            r.waitSeconds = qBound(1, static_cast<int>(std::ceil(until - now)), kLongestWait);
            tx.commit();
            return r;
        }
        const RecordSet clock = db.OpenRecordset(QStringLiteral("select %1").arg(nowExpression(db.engine())));
        const double start = clock.number(0, 0);
        ++here.failures;
        ++everywhere.failures;
        const int hereWait = signInWaitSeconds(here.failures);
        const int everywhereWait = everyWorkstationWait(everywhere.failures);
        here.until = start + hereWait;
        everywhere.until = start + everywhereWait;
        storeCount(db, name, workstation, here);
        storeCount(db, name, everyWorkstation(), everywhere);
        tx.commit();
        r.waitSeconds = qMax(hereWait, everywhereWait);
    } catch (const DbError&) {
        // No table to count in (a database of an older version being checked): the in-run
        // limit alone.
        r = Reservation{};
    }
    return r;
}

// The attempt's row in the log, written for a known and an unknown name alike.
void logAttempt(clsCurrentDb& db, const QString& name, std::optional<qint64> id, const QString& action)
{
    writeActionLog(db, ActionLogEntry{QStringLiteral("管理员信息"), id, action, QString(), name});
}

void logRefusal(clsCurrentDb& db, const QString& name, std::optional<qint64> id)
{
    if (db.isReadOnly())
        return;
    try {
        WriteTransaction tx(db);
        logAttempt(db, name, id, actionlog::signInRefused);
        tx.commit();
    } catch (const DbError&) {
    }
}

// A sign-in clears the name's counts: this workstation's and the one over every workstation.
void clearFailures(clsCurrentDb& db, const QString& name, const QString& workstation, std::optional<qint64> id)
{
    if (db.isReadOnly())
        return;
    try {
        WriteTransaction tx(db);
        db.ExeSql(QStringLiteral("delete from %1 where \"名称\"=? and \"工作站\" in (?,?)").arg(table()),
                  {name, workstation, everyWorkstation()});
        logAttempt(db, name, id, actionlog::signedIn);
        tx.commit();
    } catch (const DbError&) {
    }
}
// The key of the names' hash: a setting of the workstation, made on first use. The database
// never holds it, so nothing there gives a typed text back. Where the settings file cannot be
// written the key lasts the run.
QByteArray unknownNameKey()
{
    static const QByteArray key = [] {
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium could not be initialised");
        const QByteArray stored = QByteArray::fromBase64(ReadIni(QLatin1String(kSignInNameKeySetting)).toLatin1(),
                                                         QByteArray::Base64Encoding);
        if (stored.size() == crypto_generichash_KEYBYTES)
            return stored;
        QByteArray made(crypto_generichash_KEYBYTES, Qt::Uninitialized);
        randombytes_buf(made.data(), size_t(made.size()));
        WriteIni(QLatin1String(kSignInNameKeySetting), QString::fromLatin1(made.toBase64()));
        return made;
    }();
    return key;
}
} // namespace

QString unknownSignInName(const QString& typed)
{
    const QByteArray key = unknownNameKey();
    const QByteArray text = typed.toUtf8();
    unsigned char hash[16];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(text.constData()),
                       static_cast<unsigned long long>(text.size()),
                       reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()));
    return QString::fromUtf8(kUnknownSignInName) + QLatin1Char(' ') +
           QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(hash), sizeof hash).toHex());
}

int signInWaitSeconds(int failures)
{
    if (failures <= kFreeFailures)
        return 0;
    const int doublings = failures - kFreeFailures - 1;
    return doublings >= 5 ? kLongestWait : qMin(kLongestWait, 1 << doublings);
}

QString thisWorkstation()
{
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() || host == everyWorkstation() ? QStringLiteral("(无名)") : host.left(kLongestNameLength);
}

SignInResult attemptSignIn(clsCurrentDb& db, const QString& typedName, const QString& typed, const QString& workstation)
{
    SignInResult result;
    // What is stored of a name is cut to the longest a name may be, so that an attempt costs
    // the database little whatever was typed.
    const QString name = typedName.left(kLongestNameLength);
    const QString here = workstation.isEmpty() ? thisWorkstation() : workstation.left(kLongestNameLength);
    // A name with a NUL can match no row, and no database keeps it as typed.
    const bool storable = !typedName.contains(QChar(u'\0'));
    std::optional<QString> stored;
    std::optional<qint64> id;
    bool known = false;
    if (storable) {
        const RecordSet rs =
            db.OpenRecordset(QStringLiteral("Select * From \"管理员信息\" Where \"名称\"=?"), {typedName});
        known = rs.RecordCount() > 0;
        if (rs.RecordCount() == 1) {
            stored = rs.text(0, QStringLiteral("密码"));
            id = static_cast<qint64>(rs.number(0, rs.fieldIndex(QStringLiteral("ID"))));
        }
    }
    // A name that names no operator may be a password typed in the wrong field: it is counted
    // and logged by its keyed hash only.
    const QString counted = known ? name : unknownSignInName(typedName);
    Reservation reservation;
    if (storable) {
        reservation = reserveAttempt(db, counted, here);
        if (reservation.waiting) {
            result.outcome = SignInResult::Outcome::Waiting;
            result.waitSeconds = reservation.waitSeconds;
            return result;
        }
    }
    if (verifyPasswordInConstantTime(stored, typed)) {
        clearFailures(db, name, here, id);
        result.outcome = SignInResult::Outcome::Accepted;
        result.adminId = id;
        return result;
    }
    result.outcome = SignInResult::Outcome::Refused;
    if (storable) {
        logRefusal(db, counted, id);
        result.waitSeconds = reservation.waitSeconds;
    }
    return result;
}
