#include "data/schema_differences.h"

#include "data/schema.h"
#include "data/schema_difference_lines.h"
#include "data/session.h"

using namespace schemadiff;

std::vector<SchemaDifference> schemaDifferences(clsCurrentDb& db)
{
    std::vector<SchemaDifference> list;
    QStringList lines;
    if (db.engine() == EngineKind::Sqlite) {
        std::vector<SchemaDifference> foreign;
        lines = sqliteDifferences(db, foreign);
        for (const QString& line : lines)
            list.push_back({line, QString()});
        list.insert(list.end(), foreign.begin(), foreign.end());
        return list;
    }
    // The tables and their columns by name; everything else by its definition.
    for (const SchemaObject& o : schemaObjects(EngineKind::Postgres)) {
        if (o.type != SchemaObjectType::Table)
            continue;
        // The catalogue itself: information_schema shows only what the session may use, and an
        // operator may not read the operators' tables.
        if (db.OpenRecordset(QStringLiteral("select count(*) from pg_class where relname = ? and relnamespace = "
                                            "current_schema()::regnamespace and relkind in ('r', 'p')"),
                             {o.name})
                .number(0, 0) == 0) {
            list.push_back({missing(o), QString()});
            continue;
        }
        QStringList columnLines;
        compareColumns(db, o,
                       QStringLiteral("select a.attname from pg_attribute a join pg_class c on c.oid = a.attrelid "
                                      "where c.relname = ? and c.relnamespace = current_schema()::regnamespace and "
                                      "a.attnum > 0 and not a.attisdropped order by a.attnum"),
                       columnLines);
        for (const QString& line : columnLines)
            list.push_back({line, QString()});
    }
    if (!list.empty())
        return list; // an older version: its rules are compared once its tables are there
    try {
        return postgresDefinitionDifferences(db);
    } catch (const DbError&) {
        for (const QString& line : postgresNameDifferences(db))
            list.push_back({line, QString()});
        return list;
    }
}
