#pragma once
// Records that break the rules the contracts rely on, in a database made before the rules were
// kept by the database itself: one line per record, empty when there is none.
#include <QStringList>

class clsCurrentDb;

// Throws DbError.
QStringList findBrokenRecords(clsCurrentDb& db);
