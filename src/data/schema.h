#pragma once
// The one description of the database: every table, view, index, constraint, trigger and
// function of both engines. `carrental-db create` makes what it lists, `upgrade` adds what is
// missing and puts every rule back, `check` and the sign-in compare the database with it.
//
// How to add to it:
// - A table: one entry in kTables (schema_tables.cpp): its name, an ASCII alias (names the guards
//   generated for it: cr_<alias>_no_replace_insert/_update on SQLite, cr_<alias>_no_truncate
//   on PostgreSQL), its columns with their kinds and the version that brings it. Nothing else:
//   upgrade makes it where it is missing. Raise kNewestVersion (schema_version.cpp) with it;
//   stored values that must change go in a data step there.
// - An index or a unique constraint: one entry in kIndexes (schema_indexes.cpp): name ("ix..." or
//   "ux..." for unique), table, column list, unique, and the rows it covers (a WHERE text).
//   A unique index on one column also makes the SQLite REPLACE guards refuse a duplicate.
// - A CHECK constraint (PostgreSQL; SQLite keeps the same rule as a trigger, since an existing
//   table cannot take one): one addCheck in its family's PostgreSQL rules (schema_rules_*.cpp).
// - A trigger: one add in both engines' rules of its family (schema_rules_contracts.cpp,
//   _vehicles, _customers, _action_log, _fitness, _bookings; a new family: a new file, called
//   from schema_rules.cpp): name, table and text (SQLite: moment and body; PostgreSQL: moment
//   and the plpgsql body of its function, which takes the trigger's name). Keep both engines'
//   rules alike.
// - A view: one entry in views() (schema.cpp), its whole CREATE VIEW text per engine.
// Every rule is dropped and made again by upgrade, so changing one is changing its entry.
#include "data/engine.h"

#include <QString>
#include <QStringList>
#include <vector>

enum class SchemaObjectType
{
    Table,
    View,
    Index,
    Check,    // PostgreSQL only
    Function, // PostgreSQL only
    Trigger,
    Policy // PostgreSQL only: a row-level security policy (its create turns the table's on)
};

struct SchemaObject
{
    SchemaObjectType type = SchemaObjectType::Table;
    QString name;
    QString table;  // the table it belongs to (a table: its own name)
    QString create; // the one statement that makes it
    // What a comparison with the database looks at, besides the name.
    QStringList columns; // a table's columns, in order
    // A table's column definitions, as CREATE TABLE and ALTER TABLE ADD COLUMN take them.
    QStringList columnDefinitions;
    QString body;         // a PostgreSQL function's body, as the server keeps it
    QString signature;    // a PostgreSQL function's argument types, as DROP FUNCTION names them
    QString function;     // a PostgreSQL trigger's function
    int triggerType = 0;  // a PostgreSQL trigger's pg_trigger.tgtype
    bool unique = false;  // an index
    bool partial = false; // an index over some rows only
};

// Everything, in the order it is made: tables, then views, indexes, checks, functions, triggers.
const std::vector<SchemaObject>& schemaObjects(EngineKind engine);
// The statement that takes a rule (anything but a table) away, if it exists.
QString dropStatement(const SchemaObject& object);
// Rules an older version had under a name this one no longer uses; upgrade drops them.
std::vector<SchemaObject> retiredRules(EngineKind engine);
// Whether the object is one of the rules (not a table).
inline bool isRule(const SchemaObject& object)
{
    return object.type != SchemaObjectType::Table;
}

// The CREATE TABLE statements of the tables every version has, and the views: what a copy of a
// database of any version must hold.
QString schemaScript(EngineKind engine);

// The SQL expression of the text that names one customer ("name idcard #ID"), over the
// customer row called row (a table alias, or NEW and OLD in a trigger). Contracts store it.
QString customerTextOf(const QString& row);

// Quotes an SQL name / an SQL text literal (the program's own texts only).
QString sqlName(const QString& name);
QString sqlText(const QString& text);
