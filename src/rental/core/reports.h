#pragma once
// The owner's reports: the day's cash (日结), revenue by day, week or month (营业额), how many of
// the period's hours each car was out (车辆利用率) and the customers who brought the most
// (客户排行). Each is a few aggregate queries over indexed columns; amounts are added up in whole
// cents, so a figure is exact to the cent and the same on both engines. The windows and the
// command line show the same tables.
#include "data/record_set.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

class clsCurrentDb;

namespace reports {

enum class ReportKind
{
    Daily,
    Revenue,
    Utilisation,
    Customers
};

enum class Bucket
{
    Day,
    Week, // ISO weeks, Monday first
    Month
};

struct ReportOptions
{
    ReportKind kind = ReportKind::Revenue;
    // Both days included: the period is [from 00:00, to + 1 day 00:00) of the workstation's clock.
    QDate from;
    QDate to;
    Bucket by = Bucket::Month; // revenue only
    QString clerk;             // the day's cash only: that clerk's movements (empty: everyone's)
    QDateTime now;             // where a contract still out ends (utilisation); invalid: the clock
};

struct ReportTable
{
    QString title;
    RecordSet records;
};

// The report's tables, the main one first: the day's cash has its movements, then the totals by
// clerk with the grand total last; utilisation has the vehicles, then the vehicle types. Throws
// DbError.
std::vector<ReportTable> computeReport(clsCurrentDb& db, const ReportOptions& options);

// "日结", "营业额", "车辆利用率", "客户排行".
QString reportCaption(ReportKind kind);
// The command line's names: daily, revenue, utilisation, customers; day, week, month.
std::optional<ReportKind> reportKindNamed(const QString& name);
std::optional<Bucket> bucketNamed(const QString& name);

// The table as text: a header row of the column names, then one line per record, values as the
// windows show them, separated by tabs (a tab or line break inside a value becomes a space).
QString tableText(const RecordSet& records);
// Every table of the report so, an empty line between two.
QString reportText(const std::vector<ReportTable>& tables);

// The columns the charts draw.
namespace column {
inline const QString period = QStringLiteral("期间");
inline const QString revenue = QStringLiteral("营业额");
inline const QString plate = QStringLiteral("车牌号码");
inline const QString utilisation = QStringLiteral("利用率(%)");
inline const QString customer = QStringLiteral("客户");
} // namespace column

} // namespace reports
