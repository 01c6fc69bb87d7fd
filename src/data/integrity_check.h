#pragma once
// What `carrental-db check` lists: records that break the rules the contracts rely on (made
// before a rule was kept by the database itself, or while it was missing), and the database's
// own tables, rules and indexes where they differ from the description (schema.h).
#include <QStringList>

class clsCurrentDb;

// One line per record, empty when there is none. Throws DbError.
QStringList findBrokenRecords(clsCurrentDb& db);
// The queries findBrokenRecords runs, one per kind of broken record (for their plans).
QStringList brokenRecordQueries();
// One line per table, column, view, index, constraint, function or trigger that is missing,
// changed or switched off; empty when the database holds all of the description. Throws DbError.
QStringList findSchemaDifferences(clsCurrentDb& db);
