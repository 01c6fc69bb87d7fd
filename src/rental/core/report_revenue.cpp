// 营业额: what the settled contracts brought, by the day, ISO week or month they came back, the
// rent apart from the charges (fuel, fines paid on the customer's behalf, repairs, other), with a
// total row; then the period's figures beside the previous period's and the same period a year
// before, each with its change in percent.
#include "data/schema_names.h"
#include "data/session.h"
#include "rental/core/report_layer.h"

#include <array>
#include <map>

namespace reports::layer {

namespace {

// Contracts, then cents of: the fee, fuel, fines, repairs, other. The rent is the fee less them.
struct Figures
{
    qint64 contracts = 0;
    std::array<qint64, 5> cents{};
    qint64 fee() const { return cents[0]; }
    qint64 rent() const { return cents[0] - cents[1] - cents[2] - cents[3] - cents[4]; }
    void add(const Figures& f)
    {
        contracts += f.contracts;
        for (size_t i = 0; i < cents.size(); ++i)
            cents[i] += f.cents[i];
    }
};

QString sums(const Dialect& d)
{
    QStringList parts;
    for (const char* c : {"实际租车费用", "加油费", "罚单", "维修费用", "其它费用"})
        parts << QStringLiteral("SUM(%1)").arg(d.cents(QStringLiteral("r.\"%1\"").arg(QString::fromUtf8(c))));
    return parts.join(QStringLiteral(", "));
}

Figures figuresAt(const RecordSet& rs, int row, int first)
{
    Figures f;
    f.contracts = centsAt(rs, row, first);
    for (size_t i = 0; i < f.cents.size(); ++i)
        f.cents[i] = centsAt(rs, row, first + 1 + static_cast<int>(i));
    return f;
}

std::map<QDate, Figures> figuresBy(clsCurrentDb& db, const Dialect& d, const Period& p, Bucket by)
{
    const QString bucket = d.bucketStart(QStringLiteral("r.\"归还日期\""), by);
    const RecordSet found =
        db.OpenRecordset(QStringLiteral("SELECT %1, COUNT(*), %2 FROM \"汽车租赁信息\" r WHERE r.\"合同状态\" = ? "
                                        "AND r.\"归还日期\" >= %3 AND r.\"归还日期\" < %3%4 GROUP BY %1")
                             .arg(bucket, sums(d), d.time(), d.contractHere(QStringLiteral("r"))),
                         {status::contractReturned, p.start, p.end});
    std::map<QDate, Figures> byStart;
    for (int r = 0; r < found.RecordCount(); ++r)
        byStart[QDate::fromString(found.text(r, 0), QStringLiteral("yyyy-MM-dd"))] = figuresAt(found, r, 1);
    return byStart;
}

Figures figuresOver(clsCurrentDb& db, const Dialect& d, const Period& p)
{
    const RecordSet found =
        db.OpenRecordset(QStringLiteral("SELECT COUNT(*), %1 FROM \"汽车租赁信息\" r WHERE r.\"合同状态\" = ? "
                                        "AND r.\"归还日期\" >= %2 AND r.\"归还日期\" < %2%3")
                             .arg(sums(d), d.time(), d.contractHere(QStringLiteral("r"))),
                         {status::contractReturned, p.start, p.end});
    return found.isEmpty() ? Figures{} : figuresAt(found, 0, 0);
}

QDate bucketOf(const QDate& day, Bucket by)
{
    switch (by) {
    case Bucket::Day:
        return day;
    case Bucket::Week:
        return day.addDays(1 - day.dayOfWeek());
    case Bucket::Month:
        return QDate(day.year(), day.month(), 1);
    }
    return day;
}

QDate nextBucket(const QDate& start, Bucket by)
{
    switch (by) {
    case Bucket::Day:
        return start.addDays(1);
    case Bucket::Week:
        return start.addDays(7);
    case Bucket::Month:
        return start.addMonths(1);
    }
    return start.addDays(1);
}

QString bucketLabel(const QDate& start, Bucket by)
{
    switch (by) {
    case Bucket::Day:
        return start.toString(QStringLiteral("yyyy-MM-dd"));
    case Bucket::Week: {
        int year = 0;
        const int week = start.weekNumber(&year);
        return QStringLiteral("%1-W%2").arg(year).arg(week, 2, 10, QLatin1Char('0'));
    }
    case Bucket::Month:
        return start.toString(QStringLiteral("yyyy-MM"));
    }
    return QString();
}

bool wholeMonths(const QDate& from, const QDate& to)
{
    return from.day() == 1 && to.addDays(1).day() == 1;
}

// The period before: as many whole months when the period is whole months, else as many days.
std::pair<QDate, QDate> previousPeriod(const QDate& from, const QDate& to)
{
    if (wholeMonths(from, to)) {
        const int months = (to.year() - from.year()) * 12 + to.month() - from.month() + 1;
        return {from.addMonths(-months), from.addDays(-1)};
    }
    const qint64 days = from.daysTo(to) + 1;
    return {from.addDays(-days), from.addDays(-1)};
}

// The same period a year before; a period ending on a month's last day ends on that month's
// last day then (2024-02-29 becomes 2023-02-28).
std::pair<QDate, QDate> yearBefore(const QDate& from, const QDate& to)
{
    QDate end = to.addYears(-1);
    if (to.addDays(1).day() == 1)
        end = QDate(end.year(), end.month(), 1).addMonths(1).addDays(-1);
    return {from.addYears(-1), end};
}

} // namespace

std::vector<ReportTable> revenueReport(clsCurrentDb& db, const Dialect& d, const ReportOptions& o)
{
    const std::map<QDate, Figures> byStart = figuresBy(db, d, periodOf(o), o.by);

    // Every bucket of the period, an empty one too, then the total.
    TableBuilder table(QStringLiteral("营业额"));
    const int label = table.text("期间");
    const int count = table.number("合同数");
    const int rent = table.money("租金");
    const int fuel = table.money("加油费");
    const int fines = table.money("罚单");
    const int repairs = table.money("维修费用");
    const int other = table.money("其它费用");
    const int revenue = table.money("营业额");
    const auto put = [&](const QString& name, const Figures& f) {
        table.putText(label, name);
        table.putNumber(count, static_cast<double>(f.contracts));
        table.putCents(rent, f.rent());
        table.putCents(fuel, f.cents[1]);
        table.putCents(fines, f.cents[2]);
        table.putCents(repairs, f.cents[3]);
        table.putCents(other, f.cents[4]);
        table.putCents(revenue, f.fee());
        table.endRow();
    };
    Figures total;
    for (QDate start = bucketOf(o.from, o.by); start <= o.to; start = nextBucket(start, o.by)) {
        const auto it = byStart.find(start);
        const Figures f = it == byStart.end() ? Figures{} : it->second;
        put(bucketLabel(start, o.by), f);
        total.add(f);
    }
    put(column::total, total);
    table.markTotal();

    const auto [prevFrom, prevTo] = previousPeriod(o.from, o.to);
    const auto [yearFrom, yearTo] = yearBefore(o.from, o.to);
    const Figures before = figuresOver(db, d, periodOf(prevFrom, prevTo));
    const Figures lastYear = figuresOver(db, d, periodOf(yearFrom, yearTo));
    const auto span = [](const QDate& a, const QDate& b) {
        return QStringLiteral("%1 至 %2").arg(a.toString(Qt::ISODate), b.toString(Qt::ISODate));
    };
    TableBuilder compare(
        QStringLiteral("对比: 上期 %1, 去年同期 %2").arg(span(prevFrom, prevTo), span(yearFrom, yearTo)));
    const int item = compare.text("项目");
    const int now = compare.money("本期");
    const int prev = compare.money("上期");
    const int prevChange = compare.text("环比(%)");
    const int year = compare.money("去年同期");
    const int yearChange = compare.text("同比(%)");
    const auto line = [&](const char* name, qint64 a, qint64 b, qint64 c) {
        compare.putText(item, QString::fromUtf8(name));
        compare.putCents(now, a);
        compare.putCents(prev, b);
        compare.putText(prevChange, changeText(a, b));
        compare.putCents(year, c);
        compare.putText(yearChange, changeText(a, c));
        compare.endRow();
    };
    line("租金", total.rent(), before.rent(), lastYear.rent());
    line("加油费", total.cents[1], before.cents[1], lastYear.cents[1]);
    line("罚单", total.cents[2], before.cents[2], lastYear.cents[2]);
    line("维修费用", total.cents[3], before.cents[3], lastYear.cents[3]);
    line("其它费用", total.cents[4], before.cents[4], lastYear.cents[4]);
    line("营业额", total.fee(), before.fee(), lastYear.fee());
    compare.markTotal();
    std::vector<ReportTable> tables;
    tables.push_back(table.take());
    tables.push_back(compare.take());
    return tables;
}

} // namespace reports::layer
