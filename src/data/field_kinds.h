#pragma once
#include "data/record_set.h"

#include <QString>
#include <QVariant>
#include <optional>

// The field kind for a declared column type; nothing when the type says nothing (a computed
// column of a view), in which case the first value decides.
std::optional<FieldKind> kindFromDeclaredType(const QString& declared);

// The text a value is bound as when it is neither a number nor null: dates in the stored form.
QString boundText(const QVariant& value);

// The text a value is stored as, refused (DbError) when the database would not keep it as it
// stands: a NUL character, which PostgreSQL cannot store and would cut the text at.
QString storableText(const QVariant& value);
// A number as stored, refused (DbError) when it is not finite: no amount is infinite.
double storableNumber(double value);
