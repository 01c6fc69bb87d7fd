#pragma once
// The roles of an office's PostgreSQL database:
// - the owner, which owns every table, view, sequence and function, alone creates and upgrades
//   the schema, and makes the operators' login roles (through the functions a 老板 calls);
// - the gate, the one role a workstation's stored location names: it may only call the
//   server's sign-in functions, before the workstation connects as the operator;
// - one login role per operator, named after the owner and a hash of his name, in one of the
//   office's three groups "<owner>_店员", "<owner>_店长" and "<owner>_老板" (each above also in
//   the one below), which hold what each role may do with the rows.
#include <QString>
#include <QStringList>

class clsCurrentDb;

// The office's roles are named "<owner>_店员" and "<owner>_<24 hex>": a role name holds 63 bytes.
inline constexpr int kLongestOwnerName = 38;

// Run on a connection with the right to create roles and to hand over the database's objects
// (a superuser): makes the owner (CREATEROLE), the gate (LOGIN only) and the three groups where
// they are missing (the owner's and the gate's passwords are set apart, see
// docs/shared-database.md), hands the database and every object of its schema to the owner,
// grants each group its rows, column by column (no table's UPDATE, DELETE or TRUNCATE as a
// whole), makes a login role (without a password) for every operator there is, and empties the
// password hashes of the program's own sign-in. Running it again changes nothing; run it again
// after an upgrade that adds tables. Throws DbError.
void setUpServerRoles(clsCurrentDb& db, const QString& owner, const QString& gate);

// What the operator should know about the connection at sign-in: connected as the schema's
// owner or a superuser, or to another machine without encryption. Empty for a file database.
QStringList connectionWarnings(clsCurrentDb& db);
