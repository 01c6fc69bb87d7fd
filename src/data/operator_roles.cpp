#include "data/operator_roles.h"

#include "data/session.h"

namespace {
const char* const kWords[] = {"店员", "店长", "老板"};
}

QString roleWord(OperatorRole role)
{
    return QString::fromUtf8(kWords[static_cast<int>(role)]);
}

std::optional<OperatorRole> roleFromWord(const QString& word)
{
    for (int i = 0; i < 3; ++i) {
        if (word == QString::fromUtf8(kWords[i]))
            return static_cast<OperatorRole>(i);
    }
    return std::nullopt;
}

OperatorRole operatorRole(clsCurrentDb& db, qint64 adminId)
{
    // On a server an operator reads his own role only, through the server.
    const RecordSet rs =
        db.engine() == EngineKind::Postgres && serverChecksPasswords(db)
            ? db.OpenRecordset(QStringLiteral("select cr_operator_role()"))
            : db.OpenRecordset(QStringLiteral("select \"角色\" from \"操作员权限\" where \"管理员ID\"=?"), {adminId});
    return rs.RecordCount() > 0 ? roleFromWord(rs.text(0, 0)).value_or(OperatorRole::Clerk) : OperatorRole::Clerk;
}

void setServerPassword(clsCurrentDb& db, qint64 adminId, const QString& password)
{
    const RecordSet role = db.OpenRecordset(
        QStringLiteral("select cr_login_role(\"名称\") from \"管理员信息\" where \"ID\"=?"), {adminId});
    if (role.RecordCount() == 0)
        throw DbError(QStringLiteral("没有这个操作员"));
    db.OpenRecordset(QStringLiteral("select cr_set_operator_password(?, ?)"),
                     {adminId, db.passwordVerifier(role.text(0, 0), password)});
}

bool serverChecksPasswords(clsCurrentDb& db)
{
    if (db.engine() != EngineKind::Postgres)
        return false;
    return db.OpenRecordset(QStringLiteral("select 1 from pg_roles where rolname = cr_office_role('店员')"))
               .RecordCount() > 0;
}
