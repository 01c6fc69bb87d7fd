#pragma once
// The indexes that keep a store action and a rule's check from reading a whole table: each
// looks up rows by a column that a statement or a trigger names in its WHERE.
#include "data/engine.h"

#include <QString>

struct LookupIndex
{
    const char* name;
    const char* table;
    const char* column;
};

// The list, in the order they are made.
const LookupIndex* lookupIndexesBegin();
const LookupIndex* lookupIndexesEnd();

// CREATE INDEX IF NOT EXISTS ... for each of them.
QString lookupIndexesScript();

// The upgrade to the version with these indexes and the view of joins: both, in the
// caller's transaction.
class clsCurrentDb;
void addLookupIndexesAndFindView(clsCurrentDb& db);
