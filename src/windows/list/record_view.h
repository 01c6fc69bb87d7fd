#pragma once
// The rows of a record set as a list window shows them. A sort and a filter are kept as row
// numbers into the record set, so neither copies a value nor asks the database again: the
// filter keeps the rows that pass, in the order of the sort.
#include "data/record_set.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

class RecordView
{
public:
    enum class FilterResult
    {
        Applied,
        NotFilterable, // a column of kind Other: nothing changes
        BadValue,      // the value is no number / no date for that column
        NoSuchColumn,
    };

    // All records, in the query's order; no filter, no sort.
    void reset(RecordSet records);

    // Rows read further, in the query's order: the records from firstRow on replaced by these
    // (see RecordSet::truncate). Any filter or sort is let go of: the rows show as read.
    void appendRecords(RecordSet more, int firstRow);

    const RecordSet& records() const { return m_records; }
    // The records handed over, to be changed and given back by reset; the view is left empty.
    RecordSet takeRecords();
    // Record numbers of the rows on show, in their order.
    const std::vector<int>& rows() const { return m_rows; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int recordAt(int viewRow) const { return m_rows[static_cast<size_t>(viewRow)]; }

    // Keeps the rows whose value in the named field (blanks around the name ignored, case too)
    // matches: text fields contain the value as typed (ASCII letters in either case), number
    // fields equal the number, date fields equal the date ("yyyy-MM-dd" or
    // "yyyy-MM-dd hh:mm:ss"). A null matches nothing. Replaces the previous filter, keeps the
    // sort; on any result but Applied the previous filter stays.
    FilterResult setFilter(const QString& fieldName, const QString& value);
    // What setFilter would answer, changing nothing.
    FilterResult checkFilter(const QString& fieldName, const QString& value) const;
    // Orders every record by the column, nulls first when ascending; equal values keep the
    // query's order. The filter stays in force.
    void sort(int column, bool ascending);

    // The date a filter value names, as a record set date key.
    static bool parseFilterDate(const QString& value, qint64* key);

private:
    struct Filter
    {
        int column = -1;
        FieldKind kind = FieldKind::Text;
        std::string needle; // text: folded to lower-case ASCII
        double number = 0;
        qint64 date = 0;
    };
    FilterResult makeFilter(const QString& fieldName, const QString& value, Filter* filter) const;
    void applyFilter();

    RecordSet m_records;
    std::vector<int> m_order; // every record, in the sort's order
    std::vector<int> m_rows;  // the records that pass the filter, in that order
    std::optional<Filter> m_filter;
    bool m_inQueryOrder = true; // m_order is every record in the query's order
};
