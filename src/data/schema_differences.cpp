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
        if (db.OpenRecordset(QStringLiteral("select count(*) from information_schema.tables where table_name = ? and "
                                            "table_schema = current_schema()"),
                             {o.name})
                .number(0, 0) == 0) {
            list.push_back({missing(o), QString()});
            continue;
        }
        QStringList columnLines;
        compareColumns(db, o,
                       QStringLiteral("select column_name from information_schema.columns where table_name = ? and "
                                      "table_schema = current_schema()"),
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
