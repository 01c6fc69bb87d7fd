#pragma once
// The office of ten years: 10,000 vehicles, 50,000 customers and 100,000 contracts still out
// (or the same office grown or shrunk), made once and kept for later runs, in a SQLite file or
// in an empty PostgreSQL database.
#include <QString>

struct BenchSize
{
    int vehicles = 10000;
    int customers = 50000;
    int contracts = 100000;

    // One vehicle for ten contracts and one customer for two, as in the office of ten years.
    static BenchSize forContracts(int contracts);
};

// Makes the database at location (a file path or a postgresql:// URI) unless a complete one is
// there. Throws DbError.
void ensureBenchDatabase(const QString& location, const BenchSize& size);
