#pragma once
// The version of a database's schema, and bringing an older one up to date. SQLite keeps the
// number in PRAGMA user_version, PostgreSQL in the one-row table "数据库版本". A database
// without a number is one made before the numbers came in (version 1), or a reloaded copy
// that lost it.
//
// Upgrading reads the one description of the schema (schema.h): it makes every table that is
// missing, runs the data steps a version needs (schema_version.cpp), drops every rule and makes
// it again as described, and stores the newest number, all in one transaction. The same puts
// back a rule that was dropped or changed by hand.
#include <QString>

class clsCurrentDb;

int newestSchemaVersion();
// Throws DbError.
int schemaVersion(clsCurrentDb& db);
// Brings the database to the newest version and its rules to the description, in one
// transaction; returns the version reached (a newer database is left alone and its version
// returned). A database that already matches the description only has its number set. Throws
// DbError (nothing is changed then).
int upgradeSchema(clsCurrentDb& db);
// Inside the creating transaction of a new, empty database: everything described, and the
// newest version number.
void makeNewestSchema(clsCurrentDb& db);
// Why the program cannot work on a database of this version; empty when it can.
QString schemaVersionProblem(int version, const QString& location);
// Why the program cannot work on a database whose rules differ from the description (see
// findSchemaDifferences); empty when they match.
QString schemaRulesProblem(const QStringList& differences, const QString& location);
