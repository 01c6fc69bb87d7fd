#pragma once
// A query result held wholly in memory, column by column, so that a list of 100,000 contracts
// opens without an object per cell. Values are read by row and field; texts are kept as UTF-8
// and turned into QString only when asked for (a grid asks only for the rows it paints).
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>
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
    struct Field
    {
        QString name;
        FieldKind kind = FieldKind::Text;
    };

    int fieldCount() const { return static_cast<int>(m_columns.size()); }
    int RecordCount() const { return m_rows; }
    bool isEmpty() const { return m_rows == 0; }

    const Field& field(int column) const { return m_columns[static_cast<size_t>(column)].field; }
    // Position of the field with this name (exact first, then ignoring case); -1 when none.
    int fieldIndex(const QString& name) const;

    bool isNull(int row, int column) const { return col(column).nulls[static_cast<size_t>(row)] != 0; }
    // Number fields: the value (0 for null). Other kinds: the text read as a number, else 0.
    double number(int row, int column) const;
    // Date fields: seconds from 1970-01-01 00:00:00 in the stored (local) calendar.
    qint64 dateKey(int row, int column) const { return col(column).dates[static_cast<size_t>(row)]; }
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

    // Building, used by the session while reading a result.
    int addField(const QString& name, FieldKind kind);
    void setFieldKind(int column, FieldKind kind) { m_columns[static_cast<size_t>(column)].field.kind = kind; }
    void reserve(int rows);
    void appendNull(int column);
    void appendNumber(int column, double value);
    void appendDate(int column, qint64 key);
    void appendText(int column, const char* data, size_t size);
    void appendText(int column, const QString& value);
    void endRow() { ++m_rows; }

    // Row by row from a record set of the same columns (names and kinds), in place: a list
    // takes one record's fresh values without being copied whole.
    void appendRow(const RecordSet& from, int fromRow);
    void setRow(int row, const RecordSet& from, int fromRow);
    void removeRow(int row);

    static qint64 dateKeyFrom(const QDateTime& value);
    static QDateTime dateTimeFrom(qint64 key);
    // Parses "yyyy-MM-dd[ hh:mm:ss[.fff]]" (also with 'T'); false when it is no such date.
    static bool parseDateKey(std::string_view text, qint64* key);

private:
    struct Column
    {
        Field field;
        std::vector<char> nulls;
        std::vector<double> numbers;
        std::vector<qint64> dates;
        std::vector<uint32_t> ends; // end offset of each row's text in arena
        std::string arena;
    };
    const Column& col(int column) const { return m_columns[static_cast<size_t>(column)]; }

    std::vector<Column> m_columns;
    int m_rows = 0;
};
