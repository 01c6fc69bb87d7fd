#include "data/record_set.h"

#include "common/utilities.h"
#include "data/record_set_parts.h"

#include <algorithm>

using namespace recordset_parts;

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
