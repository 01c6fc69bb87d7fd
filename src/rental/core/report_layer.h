#pragma once
// What every report is built on: the period as two bound times, the SQL that differs between the
// engines, amounts as whole cents, and the tables' columns. Used by the report_*.cpp files only.
#include "data/engine.h"
#include "rental/core/reports.h"

#include <QVariantList>

namespace reports::layer {

constexpr qint64 kSecondsPerDay = 86400;

// What differs between the engines: how a bound time is typed, how an amount becomes whole
// cents, how two times give seconds, and how a time falls into its day, week or month.
struct Dialect
{
    EngineKind engine;
    // The branch looked at (nothing: the whole chain), and the one a contract kept without a
    // pick-up branch went out at.
    std::optional<qint64> branch = std::nullopt;
    qint64 firstBranch = 0;

    bool sqlite() const { return engine == EngineKind::Sqlite; }
    // SQLite compares the stored texts; the server wants the parameter typed.
    QString time() const;
    QString cents(const QString& amount) const;
    // The first day of the time's bucket, as "yyyy-MM-dd".
    QString bucketStart(const QString& at, Bucket by) const;
    // " AND ..." keeping the rows of the branch looked at, empty for the whole chain: a contract
    // row (its alias), a booking row, a car by its plate (an SQL expression).
    QString contractHere(const QString& row) const;
    QString bookingHere(const QString& row) const;
    QString plateHere(const QString& plate) const;
};

struct Period
{
    QDateTime start;
    QDateTime end; // the midnight after the last day
};

Period periodOf(const QDate& from, const QDate& to);
Period periodOf(const ReportOptions& o);
// The moment that stands for "now": the options' or the clock's.
QDateTime nowOf(const ReportOptions& o);

qint64 centsAt(const RecordSet& rs, int row, int column);
// A share in tenths as "12.5", rounded half up; "0.0" for an empty whole.
QString tenthsText(qint64 part, qint64 whole, qint64 scale);
// The change from before to now in percent, one decimal with its sign ("+12.5", "-3.0"); "-"
// when there was nothing before.
QString changeText(qint64 now, qint64 before);

// A table being built: columns added by kind, then one row at a time.
class TableBuilder
{
public:
    explicit TableBuilder(const QString& title) { m_table.title = title; }
    int text(const char* name);
    int number(const char* name);
    int money(const char* name);
    int date(const char* name);
    RecordSet& records() { return m_table.records; }
    void putText(int column, const QString& value) { m_table.records.appendText(column, value); }
    void putNumber(int column, double value) { m_table.records.appendNumber(column, value); }
    void putCents(int column, qint64 cents) { m_table.records.appendNumber(column, double(cents) / 100.0); }
    void putDate(int column, qint64 key) { m_table.records.appendDate(column, key); }
    void endRow() { m_table.records.endRow(); }
    // The row just ended is the total.
    void markTotal() { m_table.totalRow = true; }
    ReportTable take() { return std::move(m_table); }

private:
    ReportTable m_table;
};

std::vector<ReportTable> dailyReport(clsCurrentDb& db, const Dialect& d, const ReportOptions& o);
std::vector<ReportTable> revenueReport(clsCurrentDb& db, const Dialect& d, const ReportOptions& o);
std::vector<ReportTable> utilisationReport(clsCurrentDb& db, const Dialect& d, const ReportOptions& o);
std::vector<ReportTable> customersReport(clsCurrentDb& db, const Dialect& d, const ReportOptions& o);
std::vector<ReportTable> holdingsReport(clsCurrentDb& db, const Dialect& d, const ReportOptions& o);

} // namespace reports::layer
