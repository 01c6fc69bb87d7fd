#pragma once
// The office of ten years: 10,000 vehicles, 50,000 customers and 100,000 contracts still out,
// made once and kept for later runs.
#include <QString>

struct BenchSize
{
    int vehicles = 10000;
    int customers = 50000;
    int contracts = 100000;
};

// Makes the database at path unless a complete one is there. Throws DbError.
void ensureBenchDatabase(const QString& path, const BenchSize& size);
