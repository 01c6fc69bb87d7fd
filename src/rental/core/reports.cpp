#include "rental/core/reports.h"

#include "data/branch_table.h"
#include "data/session.h"
#include "rental/core/report_layer.h"

#include <algorithm>
#include <cmath>

namespace reports {

bool ReportTable::isMoney(int column) const
{
    return std::find(money.begin(), money.end(), column) != money.end();
}

QString ReportTable::cellText(int row, int column) const
{
    if (isMoney(column) && !records.isNull(row, column))
        return centsText(std::llround(records.number(row, column) * 100.0));
    return records.text(row, column);
}

QString centsText(qint64 cents)
{
    const qint64 whole = (cents < 0 ? -cents : cents);
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

QString periodProblem(const ReportOptions& o)
{
    if (o.kind == ReportKind::Holdings)
        return QString();
    if (!o.from.isValid() || !o.to.isValid())
        return QStringLiteral("报表期间的日期不对");
    if (o.to < o.from)
        return QStringLiteral("结束日期 %1 早于开始日期 %2")
            .arg(o.to.toString(Qt::ISODate), o.from.toString(Qt::ISODate));
    if (o.to >= o.from.addYears(100))
        return QStringLiteral("报表期间不能超过 100 年");
    if (o.kind == ReportKind::Revenue && o.by == Bucket::Day && o.to >= o.from.addYears(3))
        return QStringLiteral("按日汇总的期间不能超过三年, 请按周或按月汇总");
    return QString();
}

std::vector<ReportTable> computeReport(clsCurrentDb& db, const ReportOptions& options)
{
    layer::Dialect d{db.engine()};
    if (options.branch) {
        d.branch = options.branch;
        d.firstBranch = firstBranchId(db).value_or(0);
    }
    switch (options.kind) {
    case ReportKind::Daily:
        return layer::dailyReport(db, d, options);
    case ReportKind::Revenue:
        return layer::revenueReport(db, d, options);
    case ReportKind::Utilisation:
        return layer::utilisationReport(db, d, options);
    case ReportKind::Customers:
        return layer::customersReport(db, d, options);
    case ReportKind::Holdings:
        return layer::holdingsReport(db, d, options);
    }
    return {};
}

bool isKnownClerk(clsCurrentDb& db, const QString& name)
{
    if (name == kNoClerk)
        return true;
    if (!db.OpenRecordset(QStringLiteral("SELECT 1 FROM \"管理员信息\" WHERE \"名称\" = ?"), {name}).isEmpty())
        return true;
    // A clerk since removed is still known by what the log kept of them.
    return !db.OpenRecordset(QStringLiteral("SELECT 1 FROM \"操作日志\" WHERE \"管理员\" = ? LIMIT 1"), {name})
                .isEmpty();
}

QString reportCaption(ReportKind kind)
{
    switch (kind) {
    case ReportKind::Daily:
        return QStringLiteral("日结");
    case ReportKind::Revenue:
        return QStringLiteral("营业额");
    case ReportKind::Utilisation:
        return QStringLiteral("车辆利用率");
    case ReportKind::Customers:
        return QStringLiteral("客户排行");
    case ReportKind::Holdings:
        return QStringLiteral("在押与待收");
    }
    return QString();
}

std::optional<ReportKind> reportKindNamed(const QString& name)
{
    if (name == QLatin1String("daily"))
        return ReportKind::Daily;
    if (name == QLatin1String("revenue"))
        return ReportKind::Revenue;
    if (name == QLatin1String("utilisation"))
        return ReportKind::Utilisation;
    if (name == QLatin1String("customers"))
        return ReportKind::Customers;
    if (name == QLatin1String("holdings"))
        return ReportKind::Holdings;
    return std::nullopt;
}

std::optional<Bucket> bucketNamed(const QString& name)
{
    if (name == QLatin1String("day"))
        return Bucket::Day;
    if (name == QLatin1String("week"))
        return Bucket::Week;
    if (name == QLatin1String("month"))
        return Bucket::Month;
    return std::nullopt;
}

QString tableText(const ReportTable& table)
{
    const auto clean = [](QString value) {
        value.replace(QLatin1Char('\t'), QLatin1Char(' '));
        value.replace(QLatin1Char('\n'), QLatin1Char(' '));
        value.replace(QLatin1Char('\r'), QLatin1Char(' '));
        return value;
    };
    const RecordSet& records = table.records;
    QStringList header;
    for (int c = 0; c < records.fieldCount(); ++c)
        header << clean(records.field(c).name);
    QString text = header.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (int r = 0; r < records.RecordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < records.fieldCount(); ++c)
            cells << clean(table.cellText(r, c));
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

QString reportText(const std::vector<ReportTable>& tables)
{
    QString text;
    for (size_t i = 0; i < tables.size(); ++i) {
        if (i > 0)
            text += QLatin1Char('\n');
        text += tableText(tables[i]);
    }
    return text;
}

} // namespace reports
