#pragma once
// What travels to and from the PostgreSQL server as text: the program's statements with
// numbered placeholders, parameter values in the text the server reads, and result columns read
// straight from libpq's text into a record set.
#include "data/record_set.h"

#include <QByteArray>
#include <QVariant>
#include <libpq-fe.h>

namespace pg {

// Type numbers of the PostgreSQL catalogue (pg_type.oid), fixed since long ago.
enum : Oid
{
    kBool = 16,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
};

// "?" becomes $1, $2, ... outside quoted texts, quoted names and comments.
QByteArray numberedPlaceholders(const QByteArray& sql, int* count);

// The text a date parameter must have: "yyyy-MM-dd hh:mm:ss" (the stored form), or a bare
// "yyyy-MM-dd" for midnight. The server itself would also take "tomorrow", "epoch" or
// "Feb 3", which a SQLite database refuses.
bool isDateText(const QByteArray& t);

QByteArray parameterText(const QVariant& v);

// The result's columns, with the kind each is read as, into an empty record set.
void describeColumns(const PGresult* r, RecordSet* rs);
// The result's rows appended to a record set described from it.
void appendRows(const PGresult* r, RecordSet* rs);

} // namespace pg
