#include "data/record_set.h"

#include "common/utilities.h"
#include "data/record_set_parts.h"

#include <algorithm>

using namespace recordset_parts;

int RecordSet::addField(const QString& name, FieldKind kind)
{
    m_fields.push_back(Field{name, kind});
    for (auto& s : m_segments)
        s->columns.emplace_back();
    return static_cast<int>(m_fields.size()) - 1;
}

void RecordSet::setFieldKind(int column, FieldKind kind)
{
    if (field(column).kind == kind)
        return;
    convertColumn(column, kind);
}

// A column's values in another kind: nulls stay nulls, the others go through their text.
void RecordSet::convertColumn(int column, FieldKind kind)
{
    const FieldKind old = field(column).kind;
    const auto c = static_cast<size_t>(column);
    if (holdsText(old) && holdsText(kind)) {
        m_fields[c].kind = kind;
        return;
    }
    for (auto& s : m_segments) {
        Part& p = s->columns[c];
        Part fresh;
        for (int i = 0; i < p.count; ++i) {
            const bool null = p.isNull(i);
            fresh.pushNull(null);
            QByteArray text;
            if (!null) {
                if (old == FieldKind::Number)
                    text = plainNumber(p.numbers[static_cast<size_t>(i)]).toUtf8();
                else if (old == FieldKind::Date)
                    text = formatDateTime(dateTimeFrom(p.dates[static_cast<size_t>(i)])).toUtf8();
                else
                    text = QByteArray(p.textAt(i).data(), static_cast<qsizetype>(p.textAt(i).size()));
            }
            const std::string_view view(text.constData(), static_cast<size_t>(text.size()));
            qint64 key = 0;
            switch (kind) {
            case FieldKind::Number:
                fresh.numbers.push_back(null ? 0 : QString::fromUtf8(text).trimmed().toDouble());
                break;
            case FieldKind::Date:
                fresh.dates.push_back(!null && parseDateKey(view, &key) ? key : 0);
                break;
            default:
                fresh.pushText(view.data(), view.size());
            }
        }
        p = std::move(fresh);
    }
    m_fields[c].kind = kind;
}

RecordSet::Segment& RecordSet::openSegment()
{
    auto s = std::make_unique<Segment>();
    s->columns.resize(m_fields.size());
    // After a full segment the next is sized like it, so that its rows go in without the
    // storage being moved as it grows.
    if (!m_segments.empty() && m_segments.back()->columns.size() == m_fields.size()) {
        const Segment& before = *m_segments.back();
        for (size_t c = 0; c < m_fields.size(); ++c) {
            const Part& was = before.columns[c];
            if (was.count < kSegmentRows)
                continue;
            Part& p = s->columns[c];
            p.nulls.reserve(kSegmentRows / 64);
            switch (m_fields[c].kind) {
            case FieldKind::Number:
                p.numbers.reserve(kSegmentRows);
                break;
            case FieldKind::Date:
                p.dates.reserve(kSegmentRows);
                break;
            default:
                p.ends.reserve(kSegmentRows);
                p.arena.reserve(was.arena.size() + was.arena.size() / 8);
            }
        }
    }
    m_segments.push_back(std::move(s));
    return *m_segments.back();
}

// A full segment keeps little spare room: its texts' block is cut to size when more than an
// eighth of it is empty.
void RecordSet::sealSegment(Segment& segment)
{
    for (Part& p : segment.columns) {
        if (p.arena.capacity() - p.arena.size() > p.arena.size() / 8)
            p.shrink();
    }
}

// The part a column's next value goes into: a column may run ahead of the rows ended (or, with
// its kind not yet known, behind them).
RecordSet::Part& RecordSet::lastPartSlow(int column)
{
    const auto c = static_cast<size_t>(column);
    size_t at = 0;
    // The first segment whose part of this column is not full.
    size_t s = m_segments.size();
    while (s > 0 && m_segments[s - 1]->columns[c].count < kSegmentRows)
        --s;
    at = s;
    if (at == m_segments.size())
        openSegment();
    return m_segments[at]->columns[c];
}

void RecordSet::appendText(int column, const QString& value)
{
    const QByteArray bytes = value.toUtf8();
    appendText(column, bytes.constData(), static_cast<size_t>(bytes.size()));
}

void RecordSet::endRow()
{
    ++m_rows;
    if ((m_rows & kMask) == 0 && static_cast<size_t>(m_rows - 1) >> kSegmentShift < m_segments.size())
        sealSegment(*m_segments[static_cast<size_t>(m_rows - 1) >> kSegmentShift]);
}

RecordSet RecordSet::emptyLike() const
{
    RecordSet empty;
    empty.m_fields = m_fields;
    return empty;
}

void RecordSet::appendRecords(RecordSet&& more)
{
    if (m_fields.empty() && m_rows == 0)
        m_fields = more.m_fields;
    if (more.m_rows == 0)
        return;
    for (int c = 0; c < fieldCount() && c < more.fieldCount(); ++c) {
        if (field(c).kind == more.field(c).kind)
            continue;
        // A column of nulls takes the kind the other rows show.
        bool onlyNulls = true;
        for (int r = 0; r < m_rows && onlyNulls; ++r)
            onlyNulls = isNull(r, c);
        if (onlyNulls)
            convertColumn(c, more.field(c).kind);
        else
            more.convertColumn(c, field(c).kind);
    }
    if ((m_rows & kMask) == 0 && more.fieldCount() == fieldCount()) {
        for (auto& s : more.m_segments)
            m_segments.push_back(std::move(s));
        m_rows += more.m_rows;
        more.m_segments.clear();
        more.m_rows = 0;
        return;
    }
    for (int r = 0; r < more.m_rows; ++r)
        appendRow(more, r);
}

void RecordSet::truncate(int rows)
{
    if (rows >= m_rows)
        return;
    const size_t keep = (static_cast<size_t>(rows) + kSegmentRows - 1) >> kSegmentShift;
    m_segments.resize(keep);
    if (rows & kMask) {
        for (Part& p : m_segments.back()->columns)
            p.truncate(rows & kMask);
    }
    m_rows = rows;
}
