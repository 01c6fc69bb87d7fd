#pragma once
// Where the database is: Data.db beside the program, else the stored DataBaseFilePath, else
// what the operator types. A location is a file path or a PostgreSQL URI
// (postgresql://host/dbname) or libpq's key=value form (host=server dbname=carrental), never
// with a password in it.
#include <QString>

inline constexpr const char* kDatabaseFileName = "Data.db";
inline constexpr const char* kDatabasePathKey = "DataBaseFilePath";

// A file exists there, or, for a server location, a connection can be made.
bool locationExists(const QString& location);

// The location as it may be shown or logged: a file path as it is; a server location without its
// password (and libpq's other hidden options), rebuilt from libpq's own parse when it holds one;
// a placeholder for a server location libpq cannot read.
QString locationForDisplay(const QString& location);
// The display form is the location itself or a usable rewrite of it (not the placeholder).
bool locationCanBeShown(const QString& location);
// libpq reads a password (or another hidden option) in the server location.
bool locationHoldsSecret(const QString& location);

// The location of an existing database. May ask the operator; cancelling ends the program. A
// stored location that cannot be reached is never replaced without the operator's choice: the
// operator retries, quits, or deliberately names another existing database.
QString GetDataBaseFilePath();

// The location is the one written in the settings file (not the file beside the program).
bool isStoredLocation(const QString& location);
// The stored location turned out to be no database of this system: tells so with the settings
// file's path and offers to give another (stored then). True when another was given.
bool replaceForeignStoredLocation(const QString& location, const QString& reason);

// The session lost the server at location and could not reach it again: after the operator
// confirms, asks for another existing database and stores it. True when another was given.
bool chooseAnotherLocation(const QString& location);
