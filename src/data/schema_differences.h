#pragma once
// Where a database's own objects differ from the description (schema.h): each described object
// missing or not as described, every object the description does not have (foreign), and rules
// switched off. PostgreSQL's objects are compared by their whole definitions as the server gives
// them back (constraints, indexes, triggers with their WHEN, functions, views), against the same
// description made once by this session in its own temporary schema and taken back at once;
// SQLite's by their stored statements, blanks and quoting aside.
#include <QString>
#include <vector>

class clsCurrentDb;

struct SchemaDifference
{
    QString line; // what `carrental-db check` says
    // What puts it right beyond remaking the described rules (dropping a foreign object,
    // remaking a table's constraint); empty when remaking the rules does.
    QString repair;
};

// Throws DbError.
std::vector<SchemaDifference> schemaDifferences(clsCurrentDb& db);
