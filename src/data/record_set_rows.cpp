#include "data/record_set.h"

#include "common/utilities.h"
#include "data/record_set_parts.h"

#include <algorithm>

using namespace recordset_parts;

void RecordSet::appendValueFrom(int column, const RecordSet& from, int fromRow)
{
    if (from.isNull(fromRow, column)) {
        appendNull(column);
        return;
    }
    const FieldKind theirs = from.field(column).kind;
    switch (field(column).kind) {
    case FieldKind::Number:
        appendNumber(column, from.number(fromRow, column));
        break;
    case FieldKind::Date: {
        qint64 key = 0;
        if (theirs == FieldKind::Date)
            appendDate(column, from.dateKey(fromRow, column));
        else if (parseDateKey(from.utf8(fromRow, column), &key))
            appendDate(column, key);
        else
            appendNull(column);
        break;
    }
    default:
        if (holdsText(theirs)) {
            const std::string_view bytes = from.utf8(fromRow, column);
            appendText(column, bytes.data(), bytes.size());
        } else {
            appendText(column, from.text(fromRow, column));
        }
    }
}

void RecordSet::appendRow(const RecordSet& from, int fromRow)
{
    for (int c = 0; c < fieldCount(); ++c)
        appendValueFrom(c, from, fromRow);
    endRow();
}

void RecordSet::setRow(int row, const RecordSet& from, int fromRow)
{
    Segment& s = *m_segments[static_cast<size_t>(row) >> kSegmentShift];
    const int i = row & kMask;
    for (int column = 0; column < fieldCount(); ++column) {
        Part& p = s.columns[static_cast<size_t>(column)];
        const bool null = from.isNull(fromRow, column);
        p.setNull(i, null);
        switch (field(column).kind) {
        case FieldKind::Number:
            p.numbers[static_cast<size_t>(i)] = null ? 0 : from.number(fromRow, column);
            break;
        case FieldKind::Date:
            p.dates[static_cast<size_t>(i)] = null ? 0 : from.dateKey(fromRow, column);
            break;
        default:
            p.spliceText(i, null ? std::string_view() : from.utf8(fromRow, column));
        }
    }
}

void RecordSet::removeRow(int row)
{
    size_t s = static_cast<size_t>(row) >> kSegmentShift;
    if (s >= m_segments.size())
        return;
    for (Part& p : m_segments[s]->columns)
        p.erase(row & kMask);
    // Each later segment gives its first row to the one before it.
    for (++s; s < m_segments.size(); ++s) {
        Segment& before = *m_segments[s - 1];
        Segment& after = *m_segments[s];
        for (size_t c = 0; c < after.columns.size(); ++c) {
            Part& to = before.columns[c];
            Part& from = after.columns[c];
            const bool null = from.isNull(0);
            to.pushNull(null);
            if (!from.numbers.empty())
                to.numbers.push_back(from.numbers.front());
            if (!from.dates.empty())
                to.dates.push_back(from.dates.front());
            if (!from.ends.empty()) {
                const std::string_view t = from.textAt(0);
                to.pushText(t.data(), t.size());
            }
            from.erase(0);
        }
    }
    --m_rows;
    if (!m_segments.empty() && static_cast<size_t>(m_rows) <= (m_segments.size() - 1) * kSegmentRows)
        m_segments.pop_back();
}
