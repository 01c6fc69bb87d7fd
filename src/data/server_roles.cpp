#include "data/server_roles.h"

#include "data/action_log.h"
#include "data/db_error.h"
#include "data/schema.h"
#include "data/session.h"

#include <vector>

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

namespace {

// What each role may do with the rows of each table beyond reading them: add, and change every
// column but the key. Nobody is given a table's UPDATE or DELETE as a whole (either would also
// let an operator LOCK the table against every other workstation): changes are granted column
// by column, deletes go through cr_delete_row and cr_delete_contract.
struct Keeping
{
    const char* table;
    const char* role;
    bool insert;
    QStringList columns; // empty: every column but the key
};

const std::vector<Keeping>& keepings()
{
    static const std::vector<Keeping> list = {
        {"汽车租赁信息", "店员", true, {}},
        {"合同条款", "店员", true, {}},
        {"客户信息", "店员", true, {}},
        {"客户资质",
         "店员",
         true,
         {QStringLiteral("客户ID"), QStringLiteral("驾驶证号"), QStringLiteral("驾驶证到期")}},
        {"预约信息", "店员", true, {}},
        {"操作日志", "店员", true, {QString()}},
        {"车辆信息", "店员", false, {QStringLiteral("汽车状态")}},
        {"车辆证件", "店员", false, {QStringLiteral("当前里程")}},
        {"客户资质", "店长", true, {}},
        {"车辆信息", "店长", true, {}},
        {"车辆证件", "店长", true, {}},
        {"会员类型信息", "店长", true, {}},
        {"租赁模式", "店长", true, {}},
        {"车库信息", "店长", true, {}},
        {"保险公司信息", "店长", true, {}},
        {"销售商信息", "店长", true, {}},
        {"DataString", "店长", true, {}},
        // The chain's: moving cars between branches and their one-way fees are the 店长's; the
        // branches themselves the 老板's.
        {"调车记录", "店长", true, {}},
        {"车辆网点", "店长", true, {}},
        {"异地还车费", "店长", true, {}},
        {"网点信息", "老板", true, {}},
        {"管理员信息", "老板", true, {}},
        {"操作员权限", "老板", true, {}},
        {"公司信息", "老板", true, {}},
    };
    return list;
}

// What only a 老板 reads (a backup reads everything); everything else every operator reads.
const QStringList& bossOnlyTables()
{
    static const QStringList list = {QStringLiteral("管理员信息"), QStringLiteral("操作员权限"),
                                     QStringLiteral("登录失败"), QStringLiteral("登录会话")};
    return list;
}

QStringList columnsOf(const QString& table)
{
    for (const SchemaObject& o : schemaObjects(EngineKind::Postgres)) {
        if (o.type == SchemaObjectType::Table && o.name == table)
            return o.columns;
    }
    return {};
}

QString group(const QString& owner, const char* role)
{
    return owner + QLatin1Char('_') + QString::fromUtf8(role);
}

void grantKeeping(clsCurrentDb& db, const QString& owner, const Keeping& k)
{
    const QString table = QString::fromUtf8(k.table);
    const QString role = group(owner, k.role);
    // Named columns: those alone are added and changed (a 店员 adds a customer's licence, not
    // his ban).
    const bool named = !k.columns.isEmpty() && k.columns != QStringList{QString()};
    if (k.insert && !named)
        runComposed(db, QStringLiteral("select format('GRANT INSERT ON %I TO %I', CAST(? AS text), CAST(? AS text))"),
                    {table, role});
    QStringList columns = k.columns;
    if (columns.isEmpty()) {
        columns = columnsOf(table);
        columns.removeAll(QStringLiteral("ID"));
    }
    columns.removeAll(QString());
    for (const QString& column : columns) {
        const QString rights =
            k.insert && named ? QStringLiteral("INSERT (%I), UPDATE (%I)") : QStringLiteral("UPDATE (%I)");
        runComposed(
            db,
            QStringLiteral("select format('GRANT ") + rights +
                QStringLiteral(
                    " ON %I TO %I', %1CAST(? AS text), CAST(? AS text), CAST(? AS text)) where exists (select 1 "
                    "from information_schema.columns where table_schema = current_schema() and "
                    "table_name = ? and column_name = ?)")
                    .arg(k.insert && named ? QStringLiteral("CAST(? AS text), ") : QString()),
            k.insert && named ? QVariantList{column, column, table, role, table, column}
                              : QVariantList{column, table, role, table, column});
    }
}

} // namespace

void setUpServerRoles(clsCurrentDb& db, const QString& owner, const QString& gate)
{
    if (owner.isEmpty() || gate.isEmpty() || owner == gate)
        throw DbError(QStringLiteral("所有者和登录入口要用两个不同的角色名"));
    // The office's roles are named after the owner ("<owner>_店员", "<owner>_<24 hex>"), which
    // a role name's 63 bytes must hold.
    if (owner.toUtf8().size() > kLongestOwnerName)
        throw DbError(QStringLiteral("所有者的角色名最长 %1 个字节").arg(kLongestOwnerName));
    makeRole(db, owner);
    makeRole(db, gate);
    WriteTransaction tx(db);
    // The owner makes, renames and drops the operators' login roles (through the functions the
    // 老板 calls) and keeps them in the office's groups.
    runComposed(db, QStringLiteral("select format('ALTER ROLE %I CREATEROLE', CAST(? AS text))"), {owner});
    const char* kinds[] = {"店员", "店长", "老板"};
    for (const char* kind : kinds) {
        const QString g = group(owner, kind);
        runComposed(db,
                    QStringLiteral("select format('CREATE ROLE %I NOLOGIN', CAST(? AS text)) where not exists "
                                   "(select 1 from pg_roles where rolname = ?)"),
                    {g, g});
        runComposed(
            db, QStringLiteral("select format('GRANT %I TO %I WITH ADMIN OPTION', CAST(? AS text), CAST(? AS text))"),
            {g, owner});
    }
    // A 老板 may do what a 店长 may, and a 店长 what a 店员 may.
    runComposed(db, QStringLiteral("select format('GRANT %I TO %I', CAST(? AS text), CAST(? AS text))"),
                {group(owner, "店员"), group(owner, "店长")});
    runComposed(db, QStringLiteral("select format('GRANT %I TO %I', CAST(? AS text), CAST(? AS text))"),
                {group(owner, "店长"), group(owner, "老板")});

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
    // The log's times are the server's, in the zone the database is set to here.
    runComposed(db,
                QStringLiteral("select format('ALTER DATABASE %I SET timezone TO %L', current_database(), "
                               "current_setting('TimeZone'))"),
                {});

    // The gate and the operators reach the database; the gate may call functions only (each
    // function asks who calls it).
    const QString clerks = group(owner, "店员");
    for (const QString& role : {gate, clerks}) {
        runComposed(db,
                    QStringLiteral("select format('GRANT CONNECT ON DATABASE %I TO %I', current_database(), CAST(? "
                                   "AS text))"),
                    {role});
        runComposed(db,
                    QStringLiteral("select format('GRANT USAGE ON SCHEMA %I TO %I', current_schema(), CAST(? AS "
                                   "text))"),
                    {role});
    }
    // Whatever an earlier set-up granted as a whole is taken back first.
    for (const char* kind : kinds)
        runComposed(db,
                    QStringLiteral("select format('REVOKE ALL ON ALL TABLES IN SCHEMA %I FROM %I', current_schema(), "
                                   "CAST(? AS text))"),
                    {group(owner, kind)});
    runComposed(db,
                QStringLiteral("select format('REVOKE ALL ON ALL TABLES IN SCHEMA %I FROM %I', current_schema(), "
                               "CAST(? AS text))"),
                {gate});
    runComposed(db,
                QStringLiteral("select format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO %I', current_schema(), "
                               "CAST(? AS text))"),
                {clerks});
    for (const QString& table : bossOnlyTables()) {
        runComposed(db,
                    QStringLiteral("select format('REVOKE SELECT ON %I FROM %I', CAST(? AS text), CAST(? AS text))"),
                    {table, clerks});
        runComposed(db, QStringLiteral("select format('GRANT SELECT ON %I TO %I', CAST(? AS text), CAST(? AS text))"),
                    {table, group(owner, "老板")});
    }
    runComposed(db,
                QStringLiteral("select format('GRANT USAGE ON ALL SEQUENCES IN SCHEMA %I TO %I', current_schema(), "
                               "CAST(? AS text))"),
                {clerks});
    for (const Keeping& k : keepings())
        grantKeeping(db, owner, k);
    // What a later `carrental-db upgrade` adds is read by every operator at once; its keeping
    // waits for this command to run again.
    runComposed(db,
                QStringLiteral("select format('ALTER DEFAULT PRIVILEGES FOR ROLE %I IN SCHEMA %I GRANT SELECT ON "
                               "TABLES TO %I', CAST(? AS text), current_schema(), CAST(? AS text))"),
                {owner, clerks});
    runComposed(db,
                QStringLiteral("select format('ALTER DEFAULT PRIVILEGES FOR ROLE %I IN SCHEMA %I GRANT USAGE ON "
                               "SEQUENCES TO %I', CAST(? AS text), current_schema(), CAST(? AS text))"),
                {owner, clerks});

    // Every operator there is gets his login role (without a password until one is set) and
    // his group; the password hashes of the program's own sign-in go: the server checks the
    // passwords now.
    const RecordSet operators = db.OpenRecordset(QStringLiteral("select \"ID\" from \"管理员信息\" order by \"ID\""));
    db.ExeSql(QStringLiteral("insert into \"操作员权限\" (\"管理员ID\", \"角色\") select a.\"ID\", ? from "
                             "\"管理员信息\" a where not exists (select 1 from \"操作员权限\" p where p.\"管理员ID\" = "
                             "a.\"ID\")"),
              {QStringLiteral("店员")});
    for (int r = 0; r < operators.RecordCount(); ++r) {
        const QVariant id = static_cast<qint64>(operators.number(r, 0));
        runComposed(
            db,
            QStringLiteral("select format('CREATE ROLE %I LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE "
                           "NOREPLICATION VALID UNTIL %L', cr_login_role(a.\"名称\"), '1970-01-01 00:00:00+00') "
                           "from \"管理员信息\" a where a.\"ID\" = ? and not exists (select 1 from pg_roles "
                           "where rolname = cr_login_role(a.\"名称\"))"),
            {id});
        db.OpenRecordset(QStringLiteral("select cr_operator_sync_groups(?)"), {id});
    }
    db.ExeSql(QStringLiteral("update \"管理员信息\" set \"密码\" = null where \"密码\" is not null"));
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
            warnings << QStringLiteral(
                            "本工作站以角色 %1 连接数据库, 它是数据库的所有者或超级用户, 可以修改表结构、"
                            "删除表和改写操作日志。请让工作站只存登录入口角色, 每个操作员以自己的登录角色登录 "
                            "(见 docs/shared-database.md 与 carrental-db roles)。")
                            .arg(rs.text(0, 1));
    } catch (const DbError&) {
    }
    const QString host = db.unencryptedRemoteHost();
    if (!host.isEmpty())
        warnings << QStringLiteral(
                        "与数据库服务器 %1 的连接没有加密: 所有数据都以明文经过网络, 冒充服务器的机器能收集登录名。"
                        "请在数据库位置中加上 sslmode=verify-full (见 docs/shared-database.md)。")
                        .arg(host);
    return warnings;
}
