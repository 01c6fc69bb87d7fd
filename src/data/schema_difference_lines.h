#pragma once
// What the comparison of a database with the description (schema_differences.h) shares between
// its engines: the words of its lines, and the lists it compares by name. The SQLite comparison
// is in schema_differences_sqlite.cpp, PostgreSQL's in schema_differences_postgres.cpp.
#include "data/schema.h"
#include "data/schema_differences.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class clsCurrentDb;

namespace schemadiff {

QString typeName(SchemaObjectType type);
QString missing(const SchemaObject& o);
QString altered(const SchemaObject& o);

// What a catalog holds of one object: a few texts to compare, keyed by type and name.
using Catalog = QHash<QString, QStringList>;

QString keyOf(SchemaObjectType type, const QString& name);
// A line for each column of table the query sql (its one value: the table's name) does not list.
void compareColumns(clsCurrentDb& db, const SchemaObject& table, const QString& sql, QStringList& lines);

// The described objects missing or altered; foreign takes the objects the description has not.
QStringList sqliteDifferences(clsCurrentDb& db, std::vector<SchemaDifference>& foreign);
// Where the server's definitions cannot be read back from a temporary copy of the description
// (a standby, a role without TEMP): names and flags only.
QStringList postgresNameDifferences(clsCurrentDb& db);
// Every object by its whole definition as the server gives it back. Throws DbError.
std::vector<SchemaDifference> postgresDefinitionDifferences(clsCurrentDb& db);

} // namespace schemadiff
