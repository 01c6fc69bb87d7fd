#include "data/schema.h"

#include "data/find_view.h"
#include "data/schema_guards.h"
#include "data/schema_indexes.h"
#include "data/schema_rules.h"
#include "data/schema_tables.h"

// The description put together: its tables (schema_tables.cpp, written by schema_columns.cpp),
// views (here), indexes (schema_indexes.cpp), rules (schema_rules.cpp) and the guards made for
// every table (schema_guards.cpp).

namespace {

using namespace schemadesc;

SchemaObject viewObject(const QString& name, const QString& create)
{
    SchemaObject o;
    o.type = SchemaObjectType::View;
    o.name = o.table = name;
    o.create = create;
    return o;
}

// The query view over every contract, open and returned, with its vehicle and its customer.
QString findViewText(EngineKind engine)
{
    // Joins on indexed keys (find_view.cpp); the statement without its closing semicolon.
    return findViewSql(engine).trimmed().chopped(1);
}

QString customerViewText(EngineKind engine)
{
    const QString customer = QString::fromUtf8(kCustomerText);
    // PostgreSQL types a joined text as TEXT, which reads as long text; it is a plain text.
    const QString customerColumn =
        engine == EngineKind::Postgres ? QStringLiteral("CAST(%1 AS VARCHAR)").arg(customer) : customer;
    return QStringLiteral("CREATE VIEW \"viw客户信息\" AS SELECT %1 AS \"客户信息\", c.\"会员类型\" AS \"会员类型\", "
                          "(SELECT m.\"打折率\" FROM \"会员类型信息\" m WHERE m.\"会员类型名称\" = c.\"会员类型\" "
                          "ORDER BY m.\"ID\" LIMIT 1) AS \"打折率\" FROM \"客户信息\" c")
        .arg(customerColumn);
}

std::vector<SchemaObject> views(EngineKind engine)
{
    return {viewObject(QStringLiteral("viw客户信息"), customerViewText(engine)),
            viewObject(QStringLiteral("vFind"), findViewText(engine))};
}

std::vector<SchemaObject> describe(EngineKind engine)
{
    std::vector<SchemaObject> list;
    for (const Table& t : tables())
        list.push_back(tableObject(t, engine));
    for (SchemaObject& v : views(engine))
        list.push_back(v);
    for (const Index& index : indexes())
        list.push_back(indexObject(index));
    for (SchemaObject& rule : contractRules(engine))
        list.push_back(rule);
    if (engine == EngineKind::Sqlite) {
        for (const Table& t : tables()) {
            for (SchemaObject& guard : replaceGuards(t))
                list.push_back(guard);
            for (SchemaObject& link : parentLinks(t))
                list.push_back(link);
            for (SchemaObject& guard : wholeNumberGuards(t))
                list.push_back(guard);
        }
    } else {
        for (SchemaObject& guard : truncateGuards())
            list.push_back(guard);
    }
    // Functions before the triggers that call them (PostgreSQL): each pair in its order.
    for (const Table& t : tables()) {
        for (SchemaObject& kept : keptIds(t, engine))
            list.push_back(kept);
    }
    return list;
}

} // namespace

QString sqlName(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString sqlText(const QString& text)
{
    QString inner = text;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

QString customerTextOf(const QString& row)
{
    QString text = QString::fromUtf8(kCustomerText);
    text.replace(QLatin1String("c."), row + QLatin1Char('.'));
    return text;
}

const std::vector<SchemaObject>& schemaObjects(EngineKind engine)
{
    static const std::vector<SchemaObject> sqlite = describe(EngineKind::Sqlite);
    static const std::vector<SchemaObject> postgres = describe(EngineKind::Postgres);
    return engine == EngineKind::Sqlite ? sqlite : postgres;
}

QString dropStatement(const SchemaObject& o)
{
    switch (o.type) {
    case SchemaObjectType::Table:
        break;
    case SchemaObjectType::View:
        return QStringLiteral("DROP VIEW IF EXISTS %1").arg(sqlName(o.name));
    case SchemaObjectType::Index:
        return QStringLiteral("DROP INDEX IF EXISTS %1").arg(sqlName(o.name));
    case SchemaObjectType::Check:
        return QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT IF EXISTS %2").arg(sqlName(o.table), sqlName(o.name));
    case SchemaObjectType::Function:
        return QStringLiteral("DROP FUNCTION IF EXISTS %1() CASCADE").arg(sqlName(o.name));
    case SchemaObjectType::Trigger:
        if (o.function.isEmpty())
            return QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(sqlName(o.name));
        return QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(sqlName(o.name), sqlName(o.table));
    }
    return QString();
}

std::vector<SchemaObject> retiredRules(EngineKind engine)
{
    std::vector<SchemaObject> list;
    for (const Index& index : retiredIndexes())
        list.push_back(indexObject(index));
    for (SchemaObject& rule : retiredContractRules(engine))
        list.push_back(rule);
    return list;
}

QString schemaScript(EngineKind engine)
{
    QString script;
    for (const Table& t : tables()) {
        if (t.since == 1)
            script += tableObject(t, engine).create + QStringLiteral(";\n");
    }
    for (const SchemaObject& v : views(engine))
        script += v.create + QStringLiteral(";\n");
    return script;
}
