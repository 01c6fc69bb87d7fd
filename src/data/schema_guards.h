#pragma once
// The guards made for every table of the schema description, on top of its own rules: what
// keeps SQLite's REPLACE, PostgreSQL's TRUNCATE and a change of a row's ID from going around
// the rules, and SQLite's rows that belong to another.
#include "data/engine.h"
#include "data/schema.h"
#include "data/schema_tables.h"

#include <vector>

namespace schemadesc {

// SQLite's REPLACE and UPDATE OR REPLACE delete the rows in the way of a key without running
// their delete triggers: these refuse a new row or a change that would meet another row's key
// or unique column, before anything is deleted.
std::vector<SchemaObject> replaceGuards(const Table& t);
// SQLite stores a fraction or any text in an INTEGER column: these refuse, on insert and on a
// change, a value of a whole-number ID or count (Kind::Integer, Kind::Count) that the column's
// affinity did not make an integer. Its key, links and fuel are refused by their own rules.
std::vector<SchemaObject> wholeNumberGuards(const Table& t);
// PostgreSQL's TRUNCATE empties a table without its row triggers: refused on every table.
std::vector<SchemaObject> truncateGuards();
// SQLite: a row that belongs to another (a ParentKey) needs that row, and goes when it goes.
std::vector<SchemaObject> parentLinks(const Table& t);
// A row's ID that rows of another table name (a ParentKey, a Link, or a column that names it by
// its ID) does not change while one names it: the rows would be left naming nothing, or another
// row. The server's foreign keys refuse it too, with a message of their own.
std::vector<SchemaObject> keptIds(const Table& t, EngineKind engine);

} // namespace schemadesc
