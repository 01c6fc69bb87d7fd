// PostgreSQL's objects compared with the description by their whole definitions as the server
// gives them back, or, where it cannot make the description in a temporary schema, by their
// names and flags.
#include "data/contract_overlap.h"
#include "data/schema_difference_lines.h"
#include "data/schema_server_objects.h"
#include "data/schema_tables.h"
#include "data/session.h"

#include <QRegularExpression>

namespace schemadiff {

namespace {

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

// A definition without its casts, brackets and blanks: what a dump and its reload leave alike.
// The server gives back a list of words (IN) as an array of casts, and that once more otherwise
// when the dump is read again; the two say the same.
QString loose(QString definition)
{
    static const QRegularExpression casts(
        QStringLiteral("::(character varying|timestamp\\(0\\) without time zone|timestamp without time zone|double "
                       "precision|text|integer|numeric|bigint|date|boolean|tsrange|regclass)(\\[\\])?"));
    definition.remove(casts);
    definition.remove(QRegularExpression(QStringLiteral("[()\\s]")));
    return definition;
}

QString kindOf(const QString& key)
{
    return key.section(QLatin1Char('|'), 0, 0);
}

QString nameOf(const QString& key)
{
    return key.section(QLatin1Char('|'), 2);
}
// The columns whose type keeps a whole number whole, by their type's name.
void wholeNumberTypes(clsCurrentDb& db, const QString& table, QStringList& lines)
{
    for (const schemadesc::Table& t : schemadesc::tables()) {
        if (QString::fromUtf8(t.name) != table)
            continue;
        for (const schemadesc::Column& c : t.columns) {
            const QString type = schemadesc::serverWholeNumberType(c.kind).toLower();
            if (type.isEmpty())
                continue;
            const RecordSet rs = db.OpenRecordset(
                QStringLiteral("select data_type from information_schema.columns where table_name = ? and "
                               "column_name = ? and table_schema = current_schema()"),
                {table, QString::fromUtf8(c.name)});
            if (rs.RecordCount() > 0 && rs.text(0, 0) != type)
                lines << QStringLiteral("表 \"%1\" 的列 \"%2\" 是 %3, 应为 %4")
                             .arg(table, QString::fromUtf8(c.name), rs.text(0, 0), type);
        }
    }
}

} // namespace

QStringList postgresNameDifferences(clsCurrentDb& db)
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
            wholeNumberTypes(db, o.name, lines);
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

std::vector<SchemaDifference> postgresDefinitionDifferences(clsCurrentDb& db)
{
    const bool exclusions =
        db.OpenRecordset(QStringLiteral("select count(*) from pg_extension where extname = 'btree_gist'"))
            .number(0, 0) > 0;
    const ServerObjects described = describedServerObjects(db, exclusions);
    const ServerObjects live = readServerObjects(db, QStringLiteral("current_schema()::regnamespace"));
    // Stored contracts that overlap keep the constraint away; the check lists them.
    const QString contractExclusion = QStringLiteral("约束|汽车租赁信息|") + overlap::constraintName;
    const bool overlapsStored =
        exclusions && !live.definitions.contains(contractExclusion) &&
        db.OpenRecordset(overlap::storedOverlapsQuery() + QStringLiteral(" limit 1")).RecordCount() > 0;
    std::vector<SchemaDifference> list;
    for (auto it = described.definitions.constBegin(); it != described.definitions.constEnd(); ++it) {
        const QString& key = it.key();
        const bool constraint = kindOf(key) == QStringLiteral("约束");
        const auto found = live.definitions.constFind(key);
        if (kindOf(key) == QStringLiteral("列")) {
            // A column's type is given back without casts: compared as it stands.
            if (found != live.definitions.constEnd() && *found != *it)
                list.push_back({QStringLiteral("表 \"%1\" 的列 \"%2\" 是 %3, 应为 %4")
                                    .arg(key.section(QLatin1Char('|'), 1, 1), nameOf(key), *found, *it),
                                described.remakes.value(key)});
            continue;
        }
        if (found == live.definitions.constEnd()) {
            if (key == contractExclusion && overlapsStored)
                continue;
            list.push_back({QStringLiteral("缺少%1 \"%2\"").arg(kindOf(key), nameOf(key)),
                            constraint ? described.remakes.value(key) : QString()});
        } else if (*found != *it && loose(*found) != loose(*it)) {
            list.push_back({QStringLiteral("%1 \"%2\" 已被修改").arg(kindOf(key), nameOf(key)),
                            constraint ? live.drops.value(key) + QStringLiteral(";\n") + described.remakes.value(key)
                                       : QString()});
        } else if (live.enabled.value(key) != described.enabled.value(key)) {
            list.push_back({QStringLiteral("%1 \"%2\" 已被停用").arg(kindOf(key), nameOf(key)), QString()});
        }
    }
    for (auto it = live.definitions.constBegin(); it != live.definitions.constEnd(); ++it) {
        if (!described.definitions.contains(it.key()) && live.drops.contains(it.key()))
            list.push_back({QStringLiteral("多余的%1 \"%2\" (描述中没有)").arg(kindOf(it.key()), nameOf(it.key())),
                            live.drops.value(it.key())});
    }
    QStringList tables;
    for (const SchemaObject& o : schemaObjects(EngineKind::Postgres)) {
        if (o.type == SchemaObjectType::Table)
            tables << sqlText(o.name);
    }
    const QString ours = QStringLiteral("t.relname in (%1) and t.relnamespace = current_schema()::regnamespace")
                             .arg(tables.join(QLatin1Char(',')));
    // A foreign key whose own triggers were switched off keeps nothing: made again.
    const RecordSet offKeys = db.OpenRecordset(
        QStringLiteral("select distinct t.relname, k.conname from pg_trigger g join pg_constraint k on k.oid = "
                       "g.tgconstraint join pg_class t on t.oid = k.conrelid where g.tgisinternal and g.tgenabled <> "
                       "'O' and %1")
            .arg(ours));
    for (int r = 0; r < offKeys.RecordCount(); ++r) {
        const QString key = QStringLiteral("约束|%1|%2").arg(offKeys.text(r, 0), offKeys.text(r, 1));
        list.push_back({QStringLiteral("外键 \"%1\" 的内部触发器已被停用").arg(offKeys.text(r, 1)),
                        live.drops.value(key) + QStringLiteral(";\n") + described.remakes.value(key)});
    }
    // Rules and policies: the description has none.
    const RecordSet rules = db.OpenRecordset(
        QStringLiteral("select r.rulename, t.relname from pg_rewrite r join pg_class t on t.oid = r.ev_class where "
                       "r.rulename <> '_RETURN' and t.relnamespace = current_schema()::regnamespace"));
    for (int r = 0; r < rules.RecordCount(); ++r)
        list.push_back(
            {QStringLiteral("多余的规则 \"%1\" (表 \"%2\", 描述中没有)").arg(rules.text(r, 0), rules.text(r, 1)),
             QStringLiteral("DROP RULE IF EXISTS %1 ON %2").arg(sqlName(rules.text(r, 0)), sqlName(rules.text(r, 1)))});
    const RecordSet policies = db.OpenRecordset(
        QStringLiteral("select p.polname, t.relname from pg_policy p join pg_class t on t.oid = p.polrelid where %1")
            .arg(ours));
    for (int r = 0; r < policies.RecordCount(); ++r)
        list.push_back(
            {QStringLiteral("多余的策略 \"%1\" (表 \"%2\", 描述中没有)").arg(policies.text(r, 0), policies.text(r, 1)),
             QStringLiteral("DROP POLICY IF EXISTS %1 ON %2")
                 .arg(sqlName(policies.text(r, 0)), sqlName(policies.text(r, 1)))});
    const RecordSet secured = db.OpenRecordset(
        QStringLiteral("select t.relname from pg_class t where (t.relrowsecurity or t.relforcerowsecurity) and %1")
            .arg(ours));
    for (int r = 0; r < secured.RecordCount(); ++r)
        list.push_back(
            {QStringLiteral("表 \"%1\" 开启了行级安全 (描述中没有)").arg(secured.text(r, 0)),
             QStringLiteral("ALTER TABLE %1 NO FORCE ROW LEVEL SECURITY;\nALTER TABLE %1 DISABLE ROW LEVEL SECURITY")
                 .arg(sqlName(secured.text(r, 0)))});
    return list;
}

} // namespace schemadiff
