#include "data/record_set.h"

#include "common/utilities.h"

#include <algorithm>

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

bool digits(std::string_view s, size_t at, size_t count, int* out)
{
    if (at + count > s.size())
        return false;
    int v = 0;
    for (size_t i = at; i < at + count; ++i) {
        const char c = s[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    *out = v;
    return true;
}

bool holdsText(FieldKind kind)
{
    return kind == FieldKind::Text || kind == FieldKind::Other;
}

constexpr int kMask = RecordSet::kSegmentRows - 1;

} // namespace

RecordSet::RecordSet() = default;
RecordSet::RecordSet(RecordSet&&) noexcept = default;
RecordSet& RecordSet::operator=(RecordSet&&) noexcept = default;

RecordSet::RecordSet(const RecordSet& other) : m_fields(other.m_fields), m_rows(other.m_rows)
{
    for (const auto& s : other.m_segments)
        m_segments.push_back(std::make_unique<Segment>(*s));
}

RecordSet& RecordSet::operator=(const RecordSet& other)
{
    if (this != &other) {
        RecordSet copy(other);
        *this = std::move(copy);
    }
    return *this;
}

RecordSet::~RecordSet() = default;

int RecordSet::fieldIndex(const QString& name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name == name)
            return static_cast<int>(i);
    }
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

double RecordSet::number(int row, int column) const
{
    const Part& p = part(row, column);
    const int i = row & kMask;
    if (p.isNull(i))
        return 0;
    switch (field(column).kind) {
    case FieldKind::Number:
        return p.numbers[static_cast<size_t>(i)];
    case FieldKind::Date:
        return static_cast<double>(p.dates[static_cast<size_t>(i)]);
    default:
        return text(row, column).trimmed().toDouble();
    }
}

qint64 RecordSet::dateKey(int row, int column) const
{
    const Part& p = part(row, column);
    return p.dates.empty() ? 0 : p.dates[static_cast<size_t>(row & kMask)];
}

QDateTime RecordSet::dateTime(int row, int column) const
{
    if (isNull(row, column))
        return {};
    if (field(column).kind == FieldKind::Date)
        return dateTimeFrom(dateKey(row, column));
    return parseDateTime(text(row, column));
}

QString RecordSet::text(int row, int column) const
{
    const Part& p = part(row, column);
    const int i = row & kMask;
    if (p.isNull(i))
        return QString();
    switch (field(column).kind) {
    case FieldKind::Number:
        return plainNumber(p.numbers[static_cast<size_t>(i)]);
    case FieldKind::Date:
        return formatDateTime(dateTimeFrom(p.dates[static_cast<size_t>(i)]));
    default: {
        const std::string_view bytes = p.textAt(i);
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    }
}

QString RecordSet::text(int row, const QString& fieldName) const
{
    const int column = fieldIndex(fieldName);
    return column < 0 ? QString() : text(row, column);
}

QVariant RecordSet::value(int row, int column) const
{
    if (isNull(row, column))
        return QVariant();
    switch (field(column).kind) {
    case FieldKind::Number:
        return number(row, column);
    case FieldKind::Date:
        return dateTimeFrom(dateKey(row, column));
    default:
        return text(row, column);
    }
}

QVariant RecordSet::value(int row, const QString& fieldName) const
{
    const int column = fieldIndex(fieldName);
    return column < 0 ? QVariant() : value(row, column);
}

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

size_t RecordSet::storageBytes() const
{
    size_t bytes = 0;
    for (const auto& s : m_segments) {
        for (const Part& p : s->columns)
            bytes += p.bytes() + sizeof(Part);
        bytes += sizeof(Segment);
    }
    return bytes;
}

qint64 RecordSet::dateKeyFrom(const QDateTime& value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    return daysFromCivil(d.year(), static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day())) * 86400 +
           t.hour() * 3600 + t.minute() * 60 + t.second();
}

QDateTime RecordSet::dateTimeFrom(qint64 key)
{
    qint64 days = key / 86400;
    qint64 seconds = key % 86400;
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    const QDate date = QDate::fromJulianDay(days + 2440588);
    const int s = static_cast<int>(seconds);
    return QDateTime(date, QTime(s / 3600, (s / 60) % 60, s % 60));
}

bool RecordSet::parseDateKey(std::string_view s, qint64* key)
{
    int y, mo, d, h = 0, mi = 0, se = 0;
    if (!digits(s, 0, 4, &y) || s.size() < 10 || s[4] != '-' || !digits(s, 5, 2, &mo) || s[7] != '-' ||
        !digits(s, 8, 2, &d))
        return false;
    if (s.size() > 10) {
        if ((s[10] != ' ' && s[10] != 'T') || !digits(s, 11, 2, &h) || s.size() < 19 || s[13] != ':' ||
            !digits(s, 14, 2, &mi) || s[16] != ':' || !digits(s, 17, 2, &se))
            return false;
    }
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 59)
        return false;
    *key = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + h * 3600 + mi * 60 + se;
    return true;
}
