#pragma once
// The tables of the schema description (schema.h): their columns with their kinds, and how
// each engine writes them.
#include "data/engine.h"
#include "data/schema.h"

#include <QString>
#include <initializer_list>
#include <span>

namespace schemadesc {

enum class Kind
{
    Key,     // the row's number, given by the database
    TextKey, // a text that is the row's key
    Text,
    LongText,
    Number,     // an amount: checked to be a number
    Date,       // a moment of the business: checked to be a real date and time
    Integer,    // a whole number that names a row by its ID (no fraction on either engine)
    Count,      // a whole number that counts (no fraction on either engine)
    Moment,     // seconds as a real number, unchecked
    Stamp,      // a date and time written by the program itself, unchecked
    ParentKey,  // the key of the row it belongs to, in the table `references` names (its "ID")
    Link,       // the row it belongs to, one row each, in the table `references` names (its "ID")
    YesNo,      // "是" or "否", "否" when not given
    Fuel,       // eighths of a tank, 0 to 8
    NonNegative // an amount or a distance, never below 0
};

struct Column
{
    const char* name;
    Kind kind;
    const char* defaultValue = nullptr;
    bool notNull = false;
    // A ParentKey's or a Link's table: the row goes with its parent, it needs one and is deleted
    // with it. On another column: the table whose row it names by its ID, when it names one.
    const char* references = nullptr;
};

struct Table
{
    const char* name;
    const char* alias; // ASCII, for the names of the guards made for the table
    std::initializer_list<Column> columns;
    // Whether SQLite's REPLACE is refused on it. The sign-in counts are written by an upsert,
    // which runs the insert triggers, and nothing links to them.
    bool guarded = true;
    int since = 1;                    // the schema version that brought it
    const char* primaryKey = nullptr; // a key over several columns, as SQL
    // What refuses a row whose ParentKey or Link names no row (the default names both tables).
    const char* orphanMessage = nullptr;
    const char* checks = nullptr; // CHECK constraints over several columns, as SQL
};

// The text that names one customer: name, identity card number and the key, so that two
// customers with the same name and card number stay two. Contracts store this text.
inline constexpr const char* kCustomerText =
    R"(COALESCE(c."客户名称",'') || ' ' || COALESCE(c."身份证号",'') || ' #' || CAST(c."ID" AS VARCHAR))";

// Every table, in the order they are made.
std::span<const Table> tables();
// The ASCII alias of the table named table (empty for none).
QString aliasOf(const QString& table);
// The table as the engine makes it, with its columns' definitions.
SchemaObject tableObject(const Table& t, EngineKind engine);

// Whether a column of the kind holds whole numbers only: a key, a link, an ID named, a count,
// a tank's eighths.
bool isWholeNumber(Kind kind);
// The column's type on the server where a fraction given as a literal would otherwise be
// rounded into it (an INTEGER column takes 7.5 as 8): NUMERIC with a check, for a whole number
// that is neither a key nor names a row (those stay INTEGER, as their foreign keys need).
// Empty for every other column.
QString serverWholeNumberType(Kind kind);

} // namespace schemadesc
