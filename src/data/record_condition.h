#pragma once
// The record condition an opener gives an editor in its Tag: " ID=" and the record's key for
// edit mode, empty for add mode. Editors bind the key; the text itself never reaches SQL.
#include <QString>
#include <optional>

// The key of " ID=<digits>" (blanks around allowed); nothing for any other text.
std::optional<qint64> parseRecordCondition(const QString& condition);
