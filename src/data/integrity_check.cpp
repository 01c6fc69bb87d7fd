#include "data/integrity_check.h"

#include "data/contract_overlap.h"
#include "data/schema.h"
#include "data/schema_differences.h"
#include "data/schema_tables.h"
#include "data/session.h"

#include <QHash>

namespace {

struct Probe
{
    QString what; // the line's text, %1.. the query's columns
    QString sql;
    // The table and column it reads where an older version may not have them yet.
    QString table = {};
    QString column = {};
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
        // The chain: every car at a branch, and none out on a contract while on its way.
        {"车辆 \"%1\" (ID %2) 没有所在网点",
         QStringLiteral("select v.\"车牌号码\", v.\"ID\" from \"车辆信息\" v where not exists (select 1 from "
                        "\"车辆网点\" b where b.\"车辆ID\" = v.\"ID\") order by v.\"ID\""),
         QStringLiteral("车辆网点"), QStringLiteral("车辆ID")},
        {"车辆 \"%1\" 正在调车途中 (调车记录 ID %2), 却有未还车的合同",
         QStringLiteral(
             "select v.\"车牌号码\", t.\"ID\" from \"调车记录\" t join \"车辆信息\" v on v.\"ID\" = "
             "t.\"车辆ID\" where t.\"调车状态\" = '在途' and exists (select 1 from \"汽车租赁信息\" r where %1 "
             "and r.\"车牌ID\" = v.\"车牌号码\") order by t.\"ID\"")
             .arg(open),
         QStringLiteral("调车记录"), QStringLiteral("车辆ID")},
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

// SQLite: whole numbers stored as a fraction or a text before the guards refused them (the
// server's types never held one). The row is named by its key.
QList<Probe> wholeNumberProbes()
{
    QList<Probe> list;
    for (const schemadesc::Table& t : schemadesc::tables()) {
        QStringList keyNames;
        for (const schemadesc::Column& c : t.columns) {
            if (c.kind == schemadesc::Kind::Key || c.kind == schemadesc::Kind::TextKey ||
                c.kind == schemadesc::Kind::ParentKey)
                keyNames << QString::fromUtf8(c.name);
        }
        if (keyNames.isEmpty() && t.primaryKey) {
            for (const QString& column : QString::fromUtf8(t.primaryKey).split(QLatin1Char(',')))
                keyNames << QString(column).remove(QLatin1Char('"')).trimmed();
        }
        // "ID 12", "名称 admin, 工作站 *"
        QStringList key, order;
        for (const QString& name : keyNames) {
            key << QStringLiteral("%1 || CAST(%2 AS VARCHAR)")
                       .arg(sqlText((key.isEmpty() ? QString() : QStringLiteral(", ")) + name + QLatin1Char(' ')),
                            sqlName(name));
            order << sqlName(name);
        }
        for (const schemadesc::Column& c : t.columns) {
            if (!schemadesc::isWholeNumber(c.kind) || c.kind == schemadesc::Kind::Key ||
                c.kind == schemadesc::Kind::ParentKey || key.isEmpty())
                continue;
            const QString table = QString::fromUtf8(t.name);
            const QString column = QString::fromUtf8(c.name);
            list.append({table + QStringLiteral(" (%1): ") + column + QStringLiteral(" 是 \"%2\", 不是整数"),
                         QStringLiteral("select %1, %2 from %3 where typeof(%2) not in ('integer', 'null') order by %4")
                             .arg(key.join(QStringLiteral(" || ")), sqlName(column), sqlName(table),
                                  order.join(QStringLiteral(", "))),
                         table, column});
        }
    }
    return list;
}

} // namespace

QStringList brokenRecordQueries()
{
    QStringList all;
    for (const Probe& probe : probes())
        all << probe.sql;
    for (const Probe& probe : wholeNumberProbes())
        all << probe.sql;
    return all;
}

QStringList findBrokenRecords(clsCurrentDb& db)
{
    QStringList lines;
    QList<Probe> all = probes();
    if (db.engine() == EngineKind::Sqlite)
        all += wholeNumberProbes();
    for (const Probe& probe : all) {
        if (!probe.column.isEmpty() &&
            db.OpenRecordset(db.engine() == EngineKind::Sqlite
                                 ? QStringLiteral("select count(*) from pragma_table_info(?) where name = ?")
                                 : QStringLiteral("select count(*) from information_schema.columns where table_name = "
                                                  "? and column_name = ? and table_schema = current_schema()"),
                             {probe.table, probe.column})
                    .number(0, 0) == 0)
            continue;
        const RecordSet rs = db.OpenRecordset(probe.sql);
        for (int row = 0; row < rs.RecordCount(); ++row) {
            QStringList values;
            for (int c = 0; c < rs.fieldCount(); ++c)
                values << rs.text(row, c);
            lines << filledIn(probe.what, values);
        }
    }
    return lines;
}

QString rulesSwitchedOff(clsCurrentDb& db)
{
    if (db.engine() != EngineKind::Postgres ||
        db.OpenRecordset(QStringLiteral("select current_setting('session_replication_role')")).text(0, 0) !=
            QLatin1String("replica"))
        return QString();
    return QStringLiteral("本会话设置了 session_replication_role = replica: 数据库的触发器和外键对它都不起作用, "
                          "记录可能已绕过规则被修改; 请让服务器管理员取消这项设置");
}

QStringList findSchemaDifferences(clsCurrentDb& db)
{
    QStringList lines;
    for (const SchemaDifference& d : schemaDifferences(db))
        lines << d.line;
    return lines;
}
