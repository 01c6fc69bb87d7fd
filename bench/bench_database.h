#pragma once
// The benchmark's office, made once and kept for later runs, in a SQLite file or in an empty
// PostgreSQL database.
//
// The real shape (the default): N contracts over ten years, N/300 vehicles (at least 50) and
// N/5 customers; each car's contracts one after the other; about 60 % of the fleet out on open
// contracts, a few dozen of them due today or late, every other contract returned and settled;
// one company customer with up to 10,000 contracts; an action log of a sign-in a day and a row
// for each rent-out and settlement.
// The stress shape: N contracts all open, each on a car of its own, for N/2 customers.
// With branches (the real shape only): a chain on the same fleet and customers, each car at
// home at one of the branches, its contracts going out where it stands (chain_rows.h).
#include <QDateTime>
#include <QString>

enum class OfficeShape
{
    Real,
    Stress
};

struct BenchSize
{
    OfficeShape shape = OfficeShape::Real;
    int contracts = 100000;
    int vehicles = 200;
    int customers = 20000;
    int open = 120;   // contracts still out
    int due = 36;     // of them, due back today or late
    int branches = 0; // a chain of this many branches on one fleet; 0: a single office as before

    static BenchSize forContracts(int contracts, OfficeShape shape = OfficeShape::Real, int branches = 0);
};

// The moment the benchmark's office stands at: the program's clock is set to it, so that the
// due list holds the same contracts whenever the database was made.
QDateTime benchNow();

// How long making the database took, and its floor: the same rows inserted the same way into
// bare tables (SQLite), or copied into bare temporary tables (PostgreSQL). Seconds.
struct MakeFigures
{
    double seconds = 0;
    double floorSeconds = 0;
};

// Makes the database at location (a file path or a postgresql:// URI) unless a complete one is
// there; figures are kept beside it (in folder) for later runs. Throws DbError.
MakeFigures ensureBenchDatabase(const QString& location, const BenchSize& size, const QString& folder);

// The company customer's text, the customer with the most contracts.
QString companyCustomerText();
