#include "windows/list/list_row_refresh.h"

namespace {

bool sameColumns(const RecordSet& a, const RecordSet& b)
{
    if (b.RecordCount() == 0)
        return true; // nothing of it is copied
    if (a.fieldCount() != b.fieldCount())
        return false;
    for (int c = 0; c < a.fieldCount(); ++c) {
        if (a.field(c).name != b.field(c).name || a.field(c).kind != b.field(c).kind)
            return false;
    }
    return true;
}

void copyRow(const RecordSet& from, int row, RecordSet& to)
{
    for (int c = 0; c < from.fieldCount(); ++c) {
        if (from.isNull(row, c)) {
            to.appendNull(c);
            continue;
        }
        switch (to.field(c).kind) {
        case FieldKind::Number:
            to.appendNumber(c, from.number(row, c));
            break;
        case FieldKind::Date:
            to.appendDate(c, from.dateKey(row, c));
            break;
        default: {
            const std::string_view bytes = from.utf8(row, c);
            to.appendText(c, bytes.data(), bytes.size());
        }
        }
    }
    to.endRow();
}

} // namespace

std::optional<RecordSet> withRecordRefreshed(const RecordSet& list, int record, const RecordSet& fresh,
                                             const RecordSet& added)
{
    if (fresh.RecordCount() > 1 || !sameColumns(list, fresh) || !sameColumns(list, added))
        return std::nullopt;
    RecordSet result;
    for (int c = 0; c < list.fieldCount(); ++c)
        result.addField(list.field(c).name, list.field(c).kind);
    result.reserve(list.RecordCount() + added.RecordCount());
    for (int r = 0; r < list.RecordCount(); ++r) {
        if (r != record)
            copyRow(list, r, result);
        else if (fresh.RecordCount() == 1)
            copyRow(fresh, 0, result);
    }
    for (int r = 0; r < added.RecordCount(); ++r)
        copyRow(added, r, result);
    return result;
}
