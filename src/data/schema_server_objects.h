#pragma once
// What the PostgreSQL server gives back of the objects of one schema, read from its catalogue:
// of the database itself, and of the description made once in a temporary schema.
#include <QHash>
#include <QString>

class clsCurrentDb;

namespace schemadiff {

// What the server gives back of every object of one schema, keyed by kind, table and name.
struct ServerObjects
{
    QHash<QString, QString> definitions; // key -> definition without schema names
    QHash<QString, QString> drops;       // key -> the statement that takes it away
    QHash<QString, QString> remakes;     // key -> the statement that makes it (constraints, column types)
    QHash<QString, QString> enabled;     // trigger key -> pg_trigger.tgenabled
};

// Reads the objects of the schema `schema` (an expression giving its oid), on the tables the
// description has; schema names (the live one, the temporary one) are taken out of the texts.
ServerObjects readServerObjects(clsCurrentDb& db, const QString& schema);
// The description made in this session's temporary schema, read back and taken away again: what
// the server makes of each described statement. Once per run (and per whether btree_gist is
// there); nothing of it stays.
ServerObjects describedServerObjects(clsCurrentDb& db, bool exclusions);

} // namespace schemadiff
