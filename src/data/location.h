#pragma once
// Where the database is: Data.db beside the program, else the stored DataBaseFilePath, else
// what the operator types. A location is a file path or a PostgreSQL URI
// (postgresql://host/dbname).
#include <QString>

inline constexpr const char* kDatabaseFileName = "Data.db";
inline constexpr const char* kDatabasePathKey = "DataBaseFilePath";

// A file exists there, or, for a server location, a connection can be made.
bool locationExists(const QString& location);

// The location as it may be shown: a password written into a server location left out.
QString locationForDisplay(const QString& location);

// The location of an existing database. May ask the operator; cancelling ends the program.
QString GetDataBaseFilePath();
