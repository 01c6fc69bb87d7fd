#pragma once
// What the record set's files share about how its rows are stored.

#include "data/record_set.h"

namespace recordset_parts {

inline bool holdsText(FieldKind kind)
{
    return kind == FieldKind::Text || kind == FieldKind::Other;
}

inline constexpr int kMask = RecordSet::kSegmentRows - 1;

} // namespace recordset_parts
