#include "data/server_roles.h"

#include "data/action_log.h"
#include "data/db_error.h"
#include "data/session.h"

namespace {

// Every statement is composed by the server (format with %I), so a role name is always quoted
// as a name, whatever it holds.
void runComposed(clsCurrentDb& db, const QString& composer, const QVariantList& params)
{
    const RecordSet rs = db.OpenRecordset(composer, params);
    for (int r = 0; r < rs.RecordCount(); ++r)
        db.executeScript(rs.text(r, 0));
}

void makeRole(clsCurrentDb& db, const QString& role)
{
    runComposed(db,
                QStringLiteral("select format('CREATE ROLE %I LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE', "
                               "CAST(? AS text)) where not exists (select 1 from pg_roles where rolname = ?)"),
                {role, role});
}

} // namespace

void setUpServerRoles(clsCurrentDb& db, const QString& owner, const QString& workstation)
{
    if (owner.isEmpty() || workstation.isEmpty() || owner == workstation)
        throw DbError(QStringLiteral("所有者和工作站要用两个不同的角色名"));
    makeRole(db, owner);
    makeRole(db, workstation);
    WriteTransaction tx(db);
    const QVariantList both{owner, workstation};
    // The owner owns the database (and with it the schema's CREATE right) and everything in the
    // schema; a sequence follows its table.
    runComposed(db,
                QStringLiteral("select format('ALTER DATABASE %I OWNER TO %I', current_database(), CAST(? AS text))"),
                {owner});
    runComposed(db,
                QStringLiteral("select format('ALTER %s %I.%I OWNER TO %I', case c.relkind when 'v' then 'VIEW' "
                               "when 'm' then 'MATERIALIZED VIEW' when 'S' then 'SEQUENCE' else 'TABLE' end, "
                               "n.nspname, c.relname, CAST(? AS text)) from pg_class c join pg_namespace n on "
                               "n.oid = c.relnamespace where n.nspname = current_schema() and c.relkind in "
                               "('r','p','v','m','S') and not (c.relkind = 'S' and exists (select 1 from pg_depend "
                               "d where d.objid = c.oid and d.deptype in ('a','i')))"),
                {owner});
    runComposed(db,
                QStringLiteral("select format('ALTER FUNCTION %I.%I(%s) OWNER TO %I', n.nspname, p.proname, "
                               "pg_get_function_identity_arguments(p.oid), CAST(? AS text)) from pg_proc p join "
                               "pg_namespace n on n.oid = p.pronamespace where n.nspname = current_schema()"),
                {owner});
    runComposed(db,
                QStringLiteral("select format('GRANT USAGE, CREATE ON SCHEMA %I TO %I', current_schema(), CAST(? AS "
                               "text))"),
                {owner});
    // The workstation role: rows only, for the tables there now and those the owner adds.
    const QString grants[] = {
        QStringLiteral("GRANT CONNECT ON DATABASE %I TO %I', current_database(), CAST(? AS text)"),
        QStringLiteral("GRANT USAGE ON SCHEMA %I TO %I', current_schema(), CAST(? AS text)"),
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO %I', current_schema(), "
                       "CAST(? AS text)"),
        QStringLiteral("GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %I TO %I', current_schema(), CAST(? AS text)"),
    };
    for (const QString& grant : grants)
        runComposed(db, QStringLiteral("select format('") + grant + QLatin1Char(')'), {workstation});
    const QString defaults[] = {
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO %I"),
        QStringLiteral("GRANT USAGE, SELECT ON SEQUENCES TO %I"),
    };
    for (const QString& grant : defaults)
        runComposed(db,
                    QStringLiteral("select format('ALTER DEFAULT PRIVILEGES FOR ROLE %I IN SCHEMA %I ") + grant +
                        QStringLiteral("', CAST(? AS text), current_schema(), CAST(? AS text))"),
                    both);
    // The log is read and added to, never changed; the version is the owner's to write.
    runComposed(db,
                QStringLiteral("select format('REVOKE UPDATE, DELETE, TRUNCATE ON %I FROM %I', CAST(? AS text), "
                               "CAST(? AS text))"),
                {actionlog::table, workstation});
    runComposed(db,
                QStringLiteral("select format('REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON %I FROM %I', CAST(? AS "
                               "text), CAST(? AS text)) where to_regclass(format('%I', CAST(? AS text))) is not null"),
                {QStringLiteral("数据库版本"), workstation, QStringLiteral("数据库版本")});
    tx.commit();
}

QStringList connectionWarnings(clsCurrentDb& db)
{
    QStringList warnings;
    if (db.engine() != EngineKind::Postgres)
        return warnings;
    try {
        const RecordSet rs = db.OpenRecordset(
            QStringLiteral(
                "select CAST(r.rolsuper or coalesce(pg_has_role(current_user, c.relowner, 'USAGE'), "
                "false) AS integer), current_user from pg_roles r left join pg_class c on c.oid = to_regclass(?) where "
                "r.rolname = current_user"),
            {QStringLiteral("\"") + actionlog::table + QLatin1Char('"')});
        if (rs.RecordCount() > 0 && rs.number(0, 0) != 0)
            warnings << QStringLiteral("本工作站以角色 %1 连接数据库, 它是数据库的所有者或超级用户, 可以修改表结构、"
                                       "删除表和改写操作日志。请让工作站使用只能读写数据的工作站角色 "
                                       "(见 docs/shared-database.md 与 carrental-db roles)。")
                            .arg(rs.text(0, 1));
    } catch (const DbError&) {
    }
    const QString host = db.unencryptedRemoteHost();
    if (!host.isEmpty())
        warnings << QStringLiteral("与数据库服务器 %1 的连接没有加密: 登录时的密码校验值和所有数据都以明文经过网络。"
                                   "请在数据库位置中加上 sslmode=verify-full (见 docs/shared-database.md)。")
                        .arg(host);
    return warnings;
}
