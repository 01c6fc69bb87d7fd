#include "data/record_set.h"

#include "common/utilities.h"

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

int RecordSet::fieldIndex(const QString& name) const
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].field.name == name)
            return static_cast<int>(i);
    }
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].field.name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

double RecordSet::number(int row, int column) const
{
    const Column& c = col(column);
    if (c.nulls[static_cast<size_t>(row)])
        return 0;
    switch (c.field.kind) {
    case FieldKind::Number:
        return c.numbers[static_cast<size_t>(row)];
    case FieldKind::Date:
        return static_cast<double>(c.dates[static_cast<size_t>(row)]);
    default:
        return text(row, column).trimmed().toDouble();
    }
}

QDateTime RecordSet::dateTime(int row, int column) const
{
    const Column& c = col(column);
    if (c.nulls[static_cast<size_t>(row)])
        return {};
    if (c.field.kind == FieldKind::Date)
        return dateTimeFrom(c.dates[static_cast<size_t>(row)]);
    return parseDateTime(text(row, column));
}

std::string_view RecordSet::utf8(int row, int column) const
{
    const Column& c = col(column);
    const size_t r = static_cast<size_t>(row);
    if (c.ends.empty())
        return {};
    const uint32_t begin = r == 0 ? 0 : c.ends[r - 1];
    return std::string_view(c.arena.data() + begin, c.ends[r] - begin);
}

QString RecordSet::text(int row, int column) const
{
    const Column& c = col(column);
    const size_t r = static_cast<size_t>(row);
    if (c.nulls[r])
        return QString();
    switch (c.field.kind) {
    case FieldKind::Number:
        return plainNumber(c.numbers[r]);
    case FieldKind::Date:
        return formatDateTime(dateTimeFrom(c.dates[r]));
    default: {
        const std::string_view bytes = utf8(row, column);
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
    const Column& c = col(column);
    const size_t r = static_cast<size_t>(row);
    if (c.nulls[r])
        return QVariant();
    switch (c.field.kind) {
    case FieldKind::Number:
        return c.numbers[r];
    case FieldKind::Date:
        return dateTimeFrom(c.dates[r]);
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
    Column c;
    c.field = Field{name, kind};
    m_columns.push_back(std::move(c));
    return static_cast<int>(m_columns.size()) - 1;
}

void RecordSet::reserve(int rows)
{
    for (Column& c : m_columns) {
        c.nulls.reserve(static_cast<size_t>(rows));
        if (c.field.kind == FieldKind::Number)
            c.numbers.reserve(static_cast<size_t>(rows));
        else if (c.field.kind == FieldKind::Date)
            c.dates.reserve(static_cast<size_t>(rows));
        else
            c.ends.reserve(static_cast<size_t>(rows));
    }
}

// Every column keeps all its vectors in step with the row count, whatever its kind, so that a
// kind decided late (a view's computed column) still lines up.
void RecordSet::appendNull(int column)
{
    Column& c = m_columns[static_cast<size_t>(column)];
    c.nulls.push_back(1);
    switch (c.field.kind) {
    case FieldKind::Number:
        c.numbers.push_back(0);
        break;
    case FieldKind::Date:
        c.dates.push_back(0);
        break;
    default:
        c.ends.push_back(static_cast<uint32_t>(c.arena.size()));
        break;
    }
}

void RecordSet::appendNumber(int column, double value)
{
    Column& c = m_columns[static_cast<size_t>(column)];
    c.nulls.push_back(0);
    c.numbers.push_back(value);
}

void RecordSet::appendDate(int column, qint64 key)
{
    Column& c = m_columns[static_cast<size_t>(column)];
    c.nulls.push_back(0);
    c.dates.push_back(key);
}

void RecordSet::appendText(int column, const char* data, size_t size)
{
    Column& c = m_columns[static_cast<size_t>(column)];
    c.nulls.push_back(0);
    c.arena.append(data, size);
    c.ends.push_back(static_cast<uint32_t>(c.arena.size()));
}

void RecordSet::appendText(int column, const QString& value)
{
    const QByteArray bytes = value.toUtf8();
    appendText(column, bytes.constData(), static_cast<size_t>(bytes.size()));
}

void RecordSet::appendRow(const RecordSet& from, int fromRow)
{
    for (int c = 0; c < fieldCount(); ++c) {
        if (from.isNull(fromRow, c)) {
            appendNull(c);
            continue;
        }
        switch (field(c).kind) {
        case FieldKind::Number:
            appendNumber(c, from.number(fromRow, c));
            break;
        case FieldKind::Date:
            appendDate(c, from.dateKey(fromRow, c));
            break;
        default: {
            const std::string_view bytes = from.utf8(fromRow, c);
            appendText(c, bytes.data(), bytes.size());
        }
        }
    }
    endRow();
}

namespace {

// The text of one row replaced; the rows after it move along the arena.
void spliceText(std::vector<uint32_t>& ends, std::string& arena, size_t row, std::string_view bytes)
{
    const uint32_t begin = row == 0 ? 0 : ends[row - 1];
    const uint32_t end = ends[row];
    arena.replace(begin, end - begin, bytes.data(), bytes.size());
    const auto delta = static_cast<int64_t>(bytes.size()) - static_cast<int64_t>(end - begin);
    if (delta == 0)
        return;
    for (size_t r = row; r < ends.size(); ++r)
        ends[r] = static_cast<uint32_t>(static_cast<int64_t>(ends[r]) + delta);
}

} // namespace

void RecordSet::setRow(int row, const RecordSet& from, int fromRow)
{
    const auto r = static_cast<size_t>(row);
    for (int column = 0; column < fieldCount(); ++column) {
        Column& c = m_columns[static_cast<size_t>(column)];
        const bool null = from.isNull(fromRow, column);
        c.nulls[r] = null ? 1 : 0;
        switch (c.field.kind) {
        case FieldKind::Number:
            c.numbers[r] = null ? 0 : from.number(fromRow, column);
            break;
        case FieldKind::Date:
            c.dates[r] = null ? 0 : from.dateKey(fromRow, column);
            break;
        default:
            spliceText(c.ends, c.arena, r, null ? std::string_view() : from.utf8(fromRow, column));
        }
    }
}

void RecordSet::removeRow(int row)
{
    const auto r = static_cast<size_t>(row);
    const auto at = static_cast<std::ptrdiff_t>(row);
    for (Column& c : m_columns) {
        c.nulls.erase(c.nulls.begin() + at);
        if (c.numbers.size() > r)
            c.numbers.erase(c.numbers.begin() + at);
        if (c.dates.size() > r)
            c.dates.erase(c.dates.begin() + at);
        if (c.ends.size() > r) {
            spliceText(c.ends, c.arena, r, std::string_view());
            c.ends.erase(c.ends.begin() + at);
        }
    }
    --m_rows;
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
