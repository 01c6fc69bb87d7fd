#include "data/integrity_check.h"

#include "data/contract_overlap.h"
#include "data/schema.h"
#include "data/session.h"

#include <QHash>

namespace {

struct Probe
{
    const char* what; // the line's text, %1.. the query's columns
    QString sql;
};

// Values of one column that more than one row holds (an empty text names nothing).
QString duplicates(const char* table, const char* column)
{
    const QString t = sqlName(QString::fromUtf8(table));
    const QString c = sqlName(QString::fromUtf8(column));
    return QStringLiteral("select %2, count(*) from %1 where coalesce(%2, '') <> '' group by %2 having count(*) > 1 "
                          "order by %2")
        .arg(t, c);
}

// Vehicles whose column names a row the parent table does not have.
QString missingParent(const char* column, const char* parent, const char* parentColumn)
{
    const QString c = sqlName(QString::fromUtf8(column));
    return QStringLiteral(
               "select v.\"车牌号码\", v.\"ID\", v.%1 from \"车辆信息\" v where coalesce(v.%1, '') <> '' and "
               "not exists (select 1 from %2 p where p.%3 = v.%1) order by v.\"ID\"")
        .arg(c, sqlName(QString::fromUtf8(parent)), sqlName(QString::fromUtf8(parentColumn)));
}

// The line with %1 to %9 replaced by the values, in one pass, so that a stored "%1" stays as it is.
QString filledIn(const QString& what, const QStringList& values)
{
    QString line;
    for (qsizetype i = 0; i < what.size(); ++i) {
        const QChar c = what[i];
        if (c == QLatin1Char('%') && i + 1 < what.size() && what[i + 1] >= QLatin1Char('1') &&
            what[i + 1] <= QLatin1Char('9')) {
            line += values.value(what[i + 1].digitValue() - 1);
            ++i;
        } else {
            line += c;
        }
    }
    return line;
}

QList<Probe> probes()
{
    const QString open = QStringLiteral("r.\"合同状态\" = '出租'");
    const QString customer = customerTextOf(QStringLiteral("c"));
    return {
        {"合同 %1 (ID %2, 出租): 车辆 \"%3\" 不存在",
         QStringLiteral("select r.\"合同编号\", r.\"ID\", r.\"车牌ID\" from \"汽车租赁信息\" r where %1 and not exists "
                        "(select 1 from \"车辆信息\" v where v.\"车牌号码\" = r.\"车牌ID\") order by r.\"ID\"")
             .arg(open)},
        {"合同 %1 (ID %2, 出租): 客户 \"%3\" 不存在",
         QStringLiteral("select r.\"合同编号\", r.\"ID\", r.\"客户ID\" from \"汽车租赁信息\" r where %1 and not exists "
                        "(select 1 from \"客户信息\" c where %2 = (r.\"客户ID\" || '')) order by r.\"ID\"")
             .arg(open, customer)},
        {"合同 %1 (ID %2, 出租): 租赁模式 \"%3\" 不存在",
         QStringLiteral(
             "select r.\"合同编号\", r.\"ID\", r.\"租赁模式\" from \"汽车租赁信息\" r where %1 and not exists "
             "(select 1 from \"租赁模式\" m where m.\"租赁模式\" = r.\"租赁模式\") order by r.\"ID\"")
             .arg(open)},
        {"合同 %1 (ID %2, 出租): 车辆 \"%3\" 的状态是 \"%4\", 不是使用中",
         QStringLiteral("select r.\"合同编号\", r.\"ID\", r.\"车牌ID\", v.\"汽车状态\" from \"汽车租赁信息\" r join "
                        "\"车辆信息\" v on v.\"车牌号码\" = r.\"车牌ID\" where %1 and coalesce(v.\"汽车状态\", '') <> "
                        "'使用中' order by r.\"ID\"")
             .arg(open)},
        {"车辆 \"%1\" 有 %2 份未还车的合同",
         QStringLiteral("select r.\"车牌ID\", count(*) from \"汽车租赁信息\" r where %1 group by r.\"车牌ID\" "
                        "having count(*) > 1 order by r.\"车牌ID\"")
             .arg(open)},
        {"车辆 \"%1\" (ID %2) 是使用中, 却没有未还车的合同",
         QStringLiteral("select v.\"车牌号码\", v.\"ID\" from \"车辆信息\" v where v.\"汽车状态\" = '使用中' and not "
                        "exists (select 1 from \"汽车租赁信息\" r where %1 and r.\"车牌ID\" = v.\"车牌号码\") "
                        "order by v.\"ID\"")
             .arg(open)},
        {"车库 \"%1\" (ID %2) 停着车牌 \"%3\", 却没有这辆车",
         QStringLiteral(
             "select g.\"车库名称\", g.\"ID\", g.\"车牌号\" from \"车库信息\" g where coalesce(g.\"车牌号\", "
             "'') <> '' and not exists (select 1 from \"车辆信息\" v where v.\"车牌号码\" = g.\"车牌号\") "
             "order by g.\"ID\"")},
        {"合同 %1 (ID %2): 合同状态 \"%3\" 不是出租或归还",
         QStringLiteral("select r.\"合同编号\", r.\"ID\", r.\"合同状态\" from \"汽车租赁信息\" r where "
                        "coalesce(r.\"合同状态\", '') not in ('出租', '归还') order by r.\"ID\"")},
        {"合同 %1 (ID %2, 归还): 没有归还日期",
         QStringLiteral("select r.\"合同编号\", r.\"ID\" from \"汽车租赁信息\" r where r.\"合同状态\" = '归还' and "
                        "r.\"归还日期\" is null order by r.\"ID\"")},
        {"合同编号 \"%1\" 有 %2 份合同", duplicates("汽车租赁信息", "合同编号")},
        {"车牌号码 \"%1\" 有 %2 辆车", duplicates("车辆信息", "车牌号码")},
        {"车库名称 \"%1\" 有 %2 个车位", duplicates("车库信息", "车库名称")},
        {"车位 \"%1\" 被 %2 辆车使用", duplicates("车辆信息", "车位")},
        {"车牌 \"%1\" 停在 %2 个车位", duplicates("车库信息", "车牌号")},
        {"车辆 \"%1\" (ID %2): 汽车状态 \"%3\" 不是正常、使用中或维修",
         QStringLiteral("select v.\"车牌号码\", v.\"ID\", v.\"汽车状态\" from \"车辆信息\" v where v.\"汽车状态\" "
                        "not in ('正常', '使用中', '维修') order by v.\"ID\"")},
        {"车辆 \"%1\" (ID %2): 车位 \"%3\" 不存在", missingParent("车位", "车库信息", "车库名称")},
        {"车辆 \"%1\" (ID %2): 保险公司 \"%3\" 不存在", missingParent("保险", "保险公司信息", "保险公司")},
        {"车辆 \"%1\" (ID %2): 销售商 \"%3\" 不存在", missingParent("销售商", "销售商信息", "销售商")},
        {"合同 %1 (ID %2) 与合同 %6 (ID %7) 在车辆 \"%3\" 上租期重叠: %4 至 %5 与 %8 至 %9",
         overlap::storedOverlapsQuery()},
        {"客户 \"%1\" (ID %2): 会员类型 \"%3\" 不存在",
         QStringLiteral("select c.\"客户名称\", c.\"ID\", c.\"会员类型\" from \"客户信息\" c where "
                        "coalesce(c.\"会员类型\", '') <> '' and not exists (select 1 from \"会员类型信息\" m where "
                        "m.\"会员类型名称\" = c.\"会员类型\") order by c.\"ID\"")},
    };
}

} // namespace

QStringList brokenRecordQueries()
{
    QStringList all;
    for (const Probe& probe : probes())
        all << probe.sql;
    return all;
}

QStringList findBrokenRecords(clsCurrentDb& db)
{
    QStringList lines;
    for (const Probe& probe : probes()) {
        const RecordSet rs = db.OpenRecordset(probe.sql);
        for (int row = 0; row < rs.RecordCount(); ++row) {
            QStringList values;
            for (int c = 0; c < rs.fieldCount(); ++c)
                values << rs.text(row, c);
            lines << filledIn(QString::fromUtf8(probe.what), values);
        }
    }
    return lines;
}

namespace {

QString typeName(SchemaObjectType type)
{
    switch (type) {
    case SchemaObjectType::Table:
        return QStringLiteral("表");
    case SchemaObjectType::View:
        return QStringLiteral("视图");
    case SchemaObjectType::Index:
        return QStringLiteral("索引");
    case SchemaObjectType::Check:
        return QStringLiteral("约束");
    case SchemaObjectType::Function:
        return QStringLiteral("函数");
    case SchemaObjectType::Trigger:
        return QStringLiteral("触发器");
    }
    return QString();
}

QString missing(const SchemaObject& o)
{
    return QStringLiteral("缺少%1 \"%2\"").arg(typeName(o.type), o.name);
}

QString altered(const SchemaObject& o)
{
    return QStringLiteral("%1 \"%2\" 已被修改").arg(typeName(o.type), o.name);
}

// What a catalog holds of one object: a few texts to compare, keyed by type and name.
using Catalog = QHash<QString, QStringList>;

QString keyOf(SchemaObjectType type, const QString& name)
{
    return QString::number(int(type)) + QLatin1Char(':') + name;
}

// The statement as SQLite keeps it (from its name on) and as a dump gives it back.
QString normalised(QString sql)
{
    sql.replace(QLatin1String("IF NOT EXISTS "), QString());
    sql = sql.simplified();
    while (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    return sql;
}

void compareColumns(clsCurrentDb& db, const SchemaObject& table, const QString& sql, QStringList& lines)
{
    const RecordSet rs = db.OpenRecordset(sql, {table.name});
    QStringList present;
    for (int r = 0; r < rs.RecordCount(); ++r)
        present << rs.text(r, 0);
    for (const QString& column : table.columns) {
        if (!present.contains(column))
            lines << QStringLiteral("表 \"%1\" 缺少列 \"%2\"").arg(table.name, column);
    }
}

QStringList sqliteDifferences(clsCurrentDb& db)
{
    Catalog catalog;
    const RecordSet rs = db.OpenRecordset(QStringLiteral("select type, name, sql from sqlite_master"));
    for (int r = 0; r < rs.RecordCount(); ++r) {
        const QString type = rs.text(r, 0);
        SchemaObjectType t = SchemaObjectType::Table;
        if (type == QLatin1String("view"))
            t = SchemaObjectType::View;
        else if (type == QLatin1String("index"))
            t = SchemaObjectType::Index;
        else if (type == QLatin1String("trigger"))
            t = SchemaObjectType::Trigger;
        catalog.insert(keyOf(t, rs.text(r, 1)), {normalised(rs.text(r, 2))});
    }
    QStringList lines;
    for (const SchemaObject& o : schemaObjects(EngineKind::Sqlite)) {
        const auto found = catalog.constFind(keyOf(o.type, o.name));
        if (found == catalog.constEnd()) {
            lines << missing(o);
        } else if (o.type == SchemaObjectType::Table) {
            compareColumns(db, o, QStringLiteral("select name from pragma_table_info(?)"), lines);
        } else if (found->value(0) != normalised(o.create)) {
            lines << altered(o);
        }
    }
    return lines;
}

// The exclusion constraints, where btree_gist is there to make them: the bookings' always, the
// contracts' once no stored contracts overlap (those are listed as broken records until then).
QStringList missingExclusions(clsCurrentDb& db)
{
    if (db.OpenRecordset(QStringLiteral("select count(*) from pg_extension where extname = 'btree_gist'"))
            .number(0, 0) == 0)
        return {};
    QStringList lines;
    const auto absent = [&](const QString& name) {
        return db.OpenRecordset(
                     QStringLiteral("select count(*) from pg_constraint where conname = ? and contype = "
                                    "'x' and convalidated and connamespace = current_schema()::regnamespace"),
                     {name})
                   .number(0, 0) == 0;
    };
    if (absent(QStringLiteral("ex预约信息_不重叠")))
        lines << QStringLiteral("缺少约束 \"ex预约信息_不重叠\"");
    if (absent(overlap::constraintName) &&
        db.OpenRecordset(overlap::storedOverlapsQuery() + QStringLiteral(" limit 1")).RecordCount() == 0)
        lines << QStringLiteral("缺少约束 \"%1\"").arg(overlap::constraintName);
    return lines;
}

QStringList postgresDifferences(clsCurrentDb& db)
{
    Catalog catalog;
    const auto read = [&](SchemaObjectType type, const QString& sql) {
        const RecordSet rs = db.OpenRecordset(sql);
        for (int r = 0; r < rs.RecordCount(); ++r) {
            QStringList values;
            for (int c = 1; c < rs.fieldCount(); ++c)
                values << rs.text(r, c);
            catalog.insert(keyOf(type, rs.text(r, 0)), values);
        }
    };
    const QString here = QStringLiteral("current_schema()::regnamespace");
    read(SchemaObjectType::Table,
         QStringLiteral("select table_name from information_schema.tables where table_schema = current_schema() and "
                        "table_type = 'BASE TABLE'"));
    read(SchemaObjectType::View,
         QStringLiteral("select table_name from information_schema.views where table_schema = current_schema()"));
    read(SchemaObjectType::Index,
         QStringLiteral("select c.relname, t.relname, case when i.indisunique then 'u' else '' end, case when "
                        "i.indpred is null then '' else 'p' end, case when i.indisvalid then 'v' else '' end from "
                        "pg_index i join pg_class c on c.oid = i.indexrelid join pg_class t on t.oid = i.indrelid "
                        "where c.relnamespace = %1")
             .arg(here));
    read(SchemaObjectType::Check,
         QStringLiteral("select k.conname, t.relname, case when k.convalidated then 'v' else '' end from pg_constraint "
                        "k join pg_class t on t.oid = k.conrelid where k.contype = 'c' and k.connamespace = %1")
             .arg(here));
    read(SchemaObjectType::Function,
         QStringLiteral("select proname, prosrc from pg_proc where pronamespace = %1").arg(here));
    read(SchemaObjectType::Trigger,
         QStringLiteral("select g.tgname, t.relname, p.proname, g.tgtype, g.tgenabled, case when g.tgqual is null "
                        "and cardinality(g.tgattr::int2[]) = 0 then '' else 'w' end from pg_trigger g join pg_class "
                        "t on t.oid = g.tgrelid join pg_proc p on p.oid = g.tgfoid where not g.tgisinternal and "
                        "t.relnamespace = %1")
             .arg(here));
    QStringList lines = missingExclusions(db);
    for (const SchemaObject& o : schemaObjects(EngineKind::Postgres)) {
        const auto found = catalog.constFind(keyOf(o.type, o.name));
        if (found == catalog.constEnd()) {
            lines << missing(o);
            continue;
        }
        const QStringList& v = *found;
        switch (o.type) {
        case SchemaObjectType::Table:
            compareColumns(db, o,
                           QStringLiteral("select column_name from information_schema.columns where table_name = ? "
                                          "and table_schema = current_schema()"),
                           lines);
            break;
        case SchemaObjectType::View:
            break;
        case SchemaObjectType::Index:
            if (v.value(0) != o.table || v.value(1) != (o.unique ? QStringLiteral("u") : QString()) ||
                v.value(2) != (o.partial ? QStringLiteral("p") : QString()) || v.value(3) != QStringLiteral("v"))
                lines << altered(o);
            break;
        case SchemaObjectType::Check:
            if (v.value(0) != o.table || v.value(1) != QStringLiteral("v"))
                lines << altered(o);
            break;
        case SchemaObjectType::Function:
            if (v.value(0) != o.body)
                lines << altered(o);
            break;
        case SchemaObjectType::Trigger:
            // A WHEN condition or a column list spares the rows it cannot concern; one missing is a
            // trigger made by an older version.
            if (v.value(0) != o.table || v.value(1) != o.function || v.value(2) != QString::number(o.triggerType) ||
                v.value(4) !=
                    (o.create.contains(QLatin1String(" WHEN (")) || o.create.contains(QLatin1String(" UPDATE OF "))
                         ? QStringLiteral("w")
                         : QString()))
                lines << altered(o);
            else if (v.value(3) != QStringLiteral("O") && v.value(3) != QStringLiteral("A"))
                lines << QStringLiteral("触发器 \"%1\" 已被停用").arg(o.name);
            break;
        }
    }
    return lines;
}

} // namespace

QStringList findSchemaDifferences(clsCurrentDb& db)
{
    return db.engine() == EngineKind::Sqlite ? sqliteDifferences(db) : postgresDifferences(db);
}
