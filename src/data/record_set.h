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
    void appendValueFrom(int column, const RecordSet& from, int fromRow);
    void convertColumn(int column, FieldKind kind);
    Segment& openSegment();
    void sealSegment(Segment& segment);

    std::vector<Field> m_fields;
    std::vector<std::unique_ptr<Segment>> m_segments;
    int m_rows = 0;
};
