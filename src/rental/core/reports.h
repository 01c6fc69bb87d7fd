#pragma once
// The owner's reports: the day's cash (日结), revenue by day, week or month (营业额), how many of
// the hours each car was in the fleet it was out (车辆利用率), the customers who brought the most
// (客户排行), and the money held and owed at a moment (在押与待收). Each is a few queries over
// indexed columns; amounts are added up in whole cents, so a figure is exact to the cent and the
// same on both engines. The windows, their workbooks and papers and the command line all show
// the tables computed here.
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
    Customers,
    Holdings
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
    // Utilisation: nothing after it counts. Holdings: the moment looked at. Invalid: the clock.
    QDateTime now;
    // One branch of a chain (网点信息.ID); nothing: the whole chain. A contract counts at the
    // branch where it went out (a contract kept without one: the first branch), a booking at its
    // pick-up branch, a car (utilisation) at its home branch: the branches add up to the chain.
    std::optional<qint64> branch;
};

// The clerk a movement is put under when nobody is recorded for it.
inline const QString kNoClerk = QStringLiteral("未记录");

struct ReportTable
{
    QString title;
    RecordSet records;
    // Columns of yuan, exact to the cent: shown with two decimals.
    std::vector<int> money;
    // The last record is the table's total ("合计").
    bool totalRow = false;

    bool isMoney(int column) const;
    // The value as the report shows it: money with two decimals ("800.10"), else as the
    // record set writes it.
    QString cellText(int row, int column) const;
};

// Why the options cannot make a report (a backward period, over 100 years, by day over more
// than three years); empty when they can.
QString periodProblem(const ReportOptions& options);

// The report's tables, the main one first: the day's cash has its movements, then the totals by
// clerk; revenue the periods, then this period against the previous one and a year before;
// utilisation the vehicles, then the vehicle types; holdings the customers, then each contract
// and booking. Throws DbError.
std::vector<ReportTable> computeReport(clsCurrentDb& db, const ReportOptions& options);

// Whether the name is a clerk the day's cash can be asked for: an administrator, someone who
// ever acted (the log), or kNoClerk. Throws DbError.
bool isKnownClerk(clsCurrentDb& db, const QString& name);

// "日结", "营业额", "车辆利用率", "客户排行", "在押与待收".
QString reportCaption(ReportKind kind);
// The command line's names: daily, revenue, utilisation, customers, holdings; day, week, month.
std::optional<ReportKind> reportKindNamed(const QString& name);
std::optional<Bucket> bucketNamed(const QString& name);

// An amount of cents as "1234.50" ("-0.30").
QString centsText(qint64 cents);

// The table as text: a header row of the column names, then one line per record, values as
// cellText gives them, separated by tabs (a tab or line break inside a value becomes a space).
QString tableText(const ReportTable& table);
// Every table of the report so, an empty line between two.
QString reportText(const std::vector<ReportTable>& tables);

// The columns the charts draw.
namespace column {
inline const QString period = QStringLiteral("期间");
inline const QString revenue = QStringLiteral("营业额");
inline const QString plate = QStringLiteral("车牌号码");
inline const QString utilisation = QStringLiteral("利用率(%)");
inline const QString customer = QStringLiteral("客户");
inline const QString total = QStringLiteral("合计");
} // namespace column

} // namespace reports
