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

} // namespace

bool refreshRecordIn(RecordSet& list, int record, const RecordSet& fresh, const RecordSet& added)
{
    if (record < 0 || record >= list.RecordCount() || fresh.RecordCount() > 1 || !sameColumns(list, fresh) ||
        !sameColumns(list, added))
        return false;
    if (fresh.RecordCount() == 1)
        list.setRow(record, fresh, 0);
    else
        list.removeRow(record);
    for (int r = 0; r < added.RecordCount(); ++r)
        list.appendRow(added, r);
    return true;
}
