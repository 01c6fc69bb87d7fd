#pragma once
// The floors the benchmark compares against: the least work the same job can take with the
// libraries underneath, with nothing of the program's own in between.
#include "data/record_set.h"

#include <QString>
#include <QVariantList>
#include <span>
#include <string>
#include <vector>

struct sqlite3;
struct pg_conn;

// Steps through the query with the SQLite C API and reads every column of every row, each by
// its stored type. Returns the rows read.
int rawSqliteScan(sqlite3* db, const QString& sql, const QVariantList& textParams);

// Runs the query with libpq ("?" numbered $1, $2, ...) and reads every value of every row.
// Returns the rows read, -1 when the query fails.
int rawPostgresScan(pg_conn* conn, const QString& sql, const QVariantList& textParams);

// A plain std::stable_sort of the record numbers by the column's stored value (bytes for texts),
// nulls and letter case not looked at.
std::vector<int> plainSort(const RecordSet& rs, int column);

// A plain loop over the column keeping the records whose text contains the bytes, whose number
// equals the number, or whose date equals the date.
std::vector<int> plainTextFilter(const RecordSet& rs, int column, const std::string& bytes);
std::vector<int> plainNumberFilter(const RecordSet& rs, int column, double number);
std::vector<int> plainDateFilter(const RecordSet& rs, int column, qint64 date);

// The cells of a sheet, made ready beforehand: numbers, NUL-terminated texts, or nothing.
class PreparedCells
{
public:
    PreparedCells(const RecordSet& rs, std::span<const int> rows);
    // Writes them with libxlsxwriter in constant-memory mode, header row first.
    bool write(const QString& path) const;

private:
    struct Cell
    {
        enum Kind : unsigned char
        {
            Empty,
            Number,
            Text
        } kind;
        double number;
        size_t text; // offset into m_texts
    };
    int m_columns = 0;
    std::vector<Cell> m_cells; // header row, then the rows, row by row
    std::string m_texts;
};
