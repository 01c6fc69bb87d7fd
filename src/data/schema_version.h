#pragma once
// The version of a database's schema, and bringing an older one up to date. SQLite keeps the
// number in PRAGMA user_version, PostgreSQL in the one-row table "数据库版本". A database
// without a number is one made before the numbers came in: version 1.
//
// Each step brings one version to the next, in one transaction; a new rule is one more entry
// in the list of steps (schema_version.cpp). A new database is made at the newest version.
#include <QString>

class clsCurrentDb;

int newestSchemaVersion();
// Throws DbError.
int schemaVersion(clsCurrentDb& db);
// Runs every step from the stored version on, each in its own transaction; returns the version
// reached. Throws DbError (the failing step is undone, the ones before it stay).
int upgradeSchema(clsCurrentDb& db);
// Inside the creating transaction: the steps' scripts over a new version-1 schema, and the
// newest version number.
void makeNewestSchema(clsCurrentDb& db);
// Why the program cannot work on a database of this version; empty when it can.
QString schemaVersionProblem(int version, const QString& location);
