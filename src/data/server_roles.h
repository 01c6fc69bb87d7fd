#pragma once
// The two roles of an office's PostgreSQL database: the owner, which owns every table, view,
// sequence and function and alone creates and upgrades the schema, and the workstation role,
// which may only read and write rows (the action log: only read and add). Every workstation
// connects as the workstation role, so that no workstation's credentials can alter, drop or
// rewrite anything.
#include <QString>
#include <QStringList>

class clsCurrentDb;

// Run on a connection with the right to create roles and to hand over the database's objects
// (a superuser): makes both roles where they are missing (LOGIN, nothing more; their passwords
// are set apart, see docs/shared-database.md), hands the database and every object of its
// schema to the owner and grants the workstation role its rows, for the tables there now and
// (default privileges) for those the owner adds by later upgrades. Running it again changes
// nothing. Throws DbError.
void setUpServerRoles(clsCurrentDb& db, const QString& owner, const QString& workstation);

// What the operator should know about the connection at sign-in: connected as the schema's
// owner or a superuser, or to another machine without encryption. Empty for a file database.
QStringList connectionWarnings(clsCurrentDb& db);
