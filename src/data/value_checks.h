#pragma once
// Refusals of a typed value that the database would keep other than as typed, with the field's
// name in the message: a NUL character in a text (PostgreSQL cannot store it, SQLite would),
// and a number too large to be anything but infinite once read.
#include <QString>
#include <optional>

// The message for the first such fault of a field's text, or nothing. number: the field holds
// a number (it has passed the character check).
std::optional<QString> unstorableValue(const QString& fieldName, const QString& text, bool number);
