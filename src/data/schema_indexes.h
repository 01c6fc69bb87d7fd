#pragma once
// The indexes and unique constraints of the schema description (schema.h).
#include "data/schema.h"

#include <QString>
#include <span>

namespace schemadesc {

struct Index
{
    const char* name;
    const char* table;
    const char* columns; // the column list as SQL; a unique one on one column names it bare
    bool unique = false;
    const char* where = nullptr; // the rows it covers, %r standing for the row; all when null
    // A unique one: whether the REPLACE guards refuse a duplicate too (a rule of its own may
    // refuse it first, with a message of its own).
    bool guarded = true;
};

// Every index, in the order they are made.
std::span<const Index> indexes();
// Indexes an older version had and this one has not; upgrade drops them.
std::span<const Index> retiredIndexes();
// The index's WHERE text over the row called row ("NEW.", "x.", or none).
QString rowsOf(const Index& index, const QString& row);
SchemaObject indexObject(const Index& index);

} // namespace schemadesc
