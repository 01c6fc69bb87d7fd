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
// changed or switched off, and every one the description does not have; empty when the database
// holds the description and nothing else. Throws DbError.
QStringList findSchemaDifferences(clsCurrentDb& db);
// Why no rule works for this session: PostgreSQL's session_replication_role = replica (set for
// the role or the database) switches every trigger and foreign key off. Empty otherwise.
QString rulesSwitchedOff(clsCurrentDb& db);
