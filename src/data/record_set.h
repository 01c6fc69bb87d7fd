#pragma once
// A query result held wholly in memory, column by column, so that a list of a million contracts
// opens without an object per cell. Values are read by row and field; texts are kept as UTF-8
// and turned into QString only when asked for (a grid asks only for the rows it paints).
//
// The rows are kept in segments of kSegmentRows: each column of a segment holds its values side
// by side, its nulls as bits and its texts in one block of their own, sized to them. A segment
// is never moved or grown once full, so a result of any size costs its values and little more
// (no spare capacity of a doubled buffer), and rows read on another thread are taken over a
// segment at a time without being copied.
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The four classes the list windows filter by. Long text counts as Other.
enum class FieldKind
{
    Text,
    Number,
    Date,
    Other
};

class RecordSet
{
public:
    static constexpr int kSegmentShift = 12;
    static constexpr int kSegmentRows = 1 << kSegmentShift;

    struct Field
    {
        QString name;
        FieldKind kind = FieldKind::Text;
    };

    RecordSet();
    RecordSet(RecordSet&&) noexcept;
    RecordSet& operator=(RecordSet&&) noexcept;
    RecordSet(const RecordSet& other);
    RecordSet& operator=(const RecordSet& other);
    ~RecordSet();

    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    int RecordCount() const { return m_rows; }
    bool isEmpty() const { return m_rows == 0; }

    const Field& field(int column) const { return m_fields[static_cast<size_t>(column)]; }
    // Position of the field with this name (exact first, then ignoring case); -1 when none.
    int fieldIndex(const QString& name) const;

    bool isNull(int row, int column) const;
    // Number fields: the value (0 for null). Other kinds: the text read as a number, else 0.
    double number(int row, int column) const;
    // Date fields: seconds from 1970-01-01 00:00:00 in the stored (local) calendar.
    qint64 dateKey(int row, int column) const;
    QDateTime dateTime(int row, int column) const;
    // Text and Other fields: the stored bytes (UTF-8).
    std::string_view utf8(int row, int column) const;

    // The value as an operator reads it: null as "", numbers in plain decimal, dates as
    // "yyyy-MM-dd hh:mm:ss", texts as stored.
    QString text(int row, int column) const;
    QString text(int row, const QString& fieldName) const;
    // Typed value: double, QDateTime or QString; an invalid QVariant for null.
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& fieldName) const;

    // Building, used by the session while reading a result. A column's kind may still change
    // while it holds only nulls (a view's computed column shows its kind with its first value).
    int addField(const QString& name, FieldKind kind);
    void setFieldKind(int column, FieldKind kind);
    void reserve(int) {}
    void appendNull(int column);
    void appendNumber(int column, double value);
    void appendDate(int column, qint64 key);
    void appendText(int column, const char* data, size_t size);
    void appendText(int column, const QString& value);
    void endRow();

    // The same fields, no rows.
    RecordSet emptyLike() const;
    // Rows read elsewhere (the same fields) added at the end. Whole segments are taken over as
    // they are when this set's rows end on a segment's end; other rows are copied.
    void appendRecords(RecordSet&& more);
    // Only the first rows kept (rows at most the row count).
    void truncate(int rows);

    // Row by row from a record set of the same columns (names and kinds), in place: a list
    // takes one record's fresh values without being copied whole.
    void appendRow(const RecordSet& from, int fromRow);
    void setRow(int row, const RecordSet& from, int fromRow);
    void removeRow(int row);

    // Bytes held for the values (the segments' storage), for measuring.
    size_t storageBytes() const;

    static qint64 dateKeyFrom(const QDateTime& value);
    static QDateTime dateTimeFrom(qint64 key);
    // Parses "yyyy-MM-dd[ hh:mm:ss[.fff]]" (also with 'T'); false when it is no such date.
    static bool parseDateKey(std::string_view text, qint64* key);

private:
    struct Part;    // one column of one segment
    struct Segment; // the parts of kSegmentRows rows

    const Part& part(int row, int column) const;
    Part& lastPart(int column);
    Part& lastPartSlow(int column);
    void appendValueFrom(int column, const RecordSet& from, int fromRow);
    void convertColumn(int column, FieldKind kind);
    Segment& openSegment();
    void sealSegment(Segment& segment);

    std::vector<Field> m_fields;
    std::vector<std::unique_ptr<Segment>> m_segments;
    int m_rows = 0;
};

// One column of one segment: a bit per row for null, and the values of the column's kind.
struct RecordSet::Part
{
    std::vector<uint64_t> nulls;
    std::vector<double> numbers;
    std::vector<qint64> dates;
    std::vector<uint32_t> ends; // end offset of each row's text in arena
    std::string arena;
    int count = 0;

    bool isNull(int i) const { return (nulls[static_cast<size_t>(i) >> 6] >> (i & 63)) & 1; }
    void setNull(int i, bool null)
    {
        const uint64_t bit = uint64_t(1) << (i & 63);
        uint64_t& word = nulls[static_cast<size_t>(i) >> 6];
        word = null ? (word | bit) : (word & ~bit);
    }
    void pushNull(bool null)
    {
        if (static_cast<size_t>(count >> 6) == nulls.size())
            nulls.push_back(0);
        setNull(count, null);
        ++count;
    }
    std::string_view textAt(int i) const
    {
        if (ends.empty())
            return {};
        const uint32_t begin = i == 0 ? 0 : ends[static_cast<size_t>(i) - 1];
        return std::string_view(arena.data() + begin, ends[static_cast<size_t>(i)] - begin);
    }
    void pushText(const char* data, size_t size)
    {
        arena.append(data, size);
        ends.push_back(static_cast<uint32_t>(arena.size()));
    }
    // The text of row i replaced; the rows after it move along the arena.
    void spliceText(int i, std::string_view bytes)
    {
        const size_t r = static_cast<size_t>(i);
        const uint32_t begin = r == 0 ? 0 : ends[r - 1];
        const uint32_t end = ends[r];
        arena.replace(begin, end - begin, bytes.data(), bytes.size());
        const auto delta = static_cast<int64_t>(bytes.size()) - static_cast<int64_t>(end - begin);
        if (delta == 0)
            return;
        for (size_t k = r; k < ends.size(); ++k)
            ends[k] = static_cast<uint32_t>(static_cast<int64_t>(ends[k]) + delta);
    }
    // Row i taken out; the rows after it move up.
    void erase(int i)
    {
        const auto at = static_cast<std::ptrdiff_t>(i);
        for (int k = i; k + 1 < count; ++k)
            setNull(k, isNull(k + 1));
        if (!numbers.empty())
            numbers.erase(numbers.begin() + at);
        if (!dates.empty())
            dates.erase(dates.begin() + at);
        if (!ends.empty()) {
            spliceText(i, std::string_view());
            ends.erase(ends.begin() + at);
        }
        --count;
        if ((count & 63) == 0)
            nulls.pop_back();
    }
    void truncate(int rows)
    {
        count = rows;
        nulls.resize((static_cast<size_t>(rows) + 63) / 64);
        if (!nulls.empty() && (rows & 63) != 0)
            nulls.back() &= (uint64_t(1) << (rows & 63)) - 1;
        if (numbers.size() > static_cast<size_t>(rows))
            numbers.resize(static_cast<size_t>(rows));
        if (dates.size() > static_cast<size_t>(rows))
            dates.resize(static_cast<size_t>(rows));
        if (ends.size() > static_cast<size_t>(rows)) {
            ends.resize(static_cast<size_t>(rows));
            arena.resize(ends.empty() ? 0 : ends.back());
        }
    }
    void shrink()
    {
        nulls.shrink_to_fit();
        numbers.shrink_to_fit();
        dates.shrink_to_fit();
        ends.shrink_to_fit();
        arena.shrink_to_fit();
    }
    size_t bytes() const
    {
        return nulls.capacity() * 8 + numbers.capacity() * 8 + dates.capacity() * 8 + ends.capacity() * 4 +
               arena.capacity();
    }
};

struct RecordSet::Segment
{
    std::vector<Part> columns;
};

inline const RecordSet::Part& RecordSet::part(int row, int column) const
{
    return m_segments[static_cast<size_t>(row) >> kSegmentShift]->columns[static_cast<size_t>(column)];
}

inline bool RecordSet::isNull(int row, int column) const
{
    return part(row, column).isNull(row & (kSegmentRows - 1));
}

inline std::string_view RecordSet::utf8(int row, int column) const
{
    return part(row, column).textAt(row & (kSegmentRows - 1));
}

// The part a column's next value goes into: most often the one of the row being built.
inline RecordSet::Part& RecordSet::lastPart(int column)
{
    const size_t current = static_cast<size_t>(m_rows) >> kSegmentShift;
    if (current < m_segments.size()) {
        Part& p = m_segments[current]->columns[static_cast<size_t>(column)];
        if (p.count == (m_rows & (kSegmentRows - 1)))
            return p;
    }
    return lastPartSlow(column);
}

inline void RecordSet::appendNull(int column)
{
    Part& p = lastPart(column);
    p.pushNull(true);
    switch (field(column).kind) {
    case FieldKind::Number:
        p.numbers.push_back(0);
        break;
    case FieldKind::Date:
        p.dates.push_back(0);
        break;
    default:
        p.ends.push_back(static_cast<uint32_t>(p.arena.size()));
        break;
    }
}

inline void RecordSet::appendNumber(int column, double value)
{
    Part& p = lastPart(column);
    p.pushNull(false);
    p.numbers.push_back(value);
}

inline void RecordSet::appendDate(int column, qint64 key)
{
    Part& p = lastPart(column);
    p.pushNull(false);
    p.dates.push_back(key);
}

inline void RecordSet::appendText(int column, const char* data, size_t size)
{
    Part& p = lastPart(column);
    p.pushNull(false);
    p.pushText(data, size);
}
