#include "rental/core/report_layer.h"

#include "common/utilities.h"

#include <cmath>

namespace reports::layer {

QString Dialect::time() const
{
    return sqlite() ? QStringLiteral("?") : QStringLiteral("CAST(? AS TIMESTAMP)");
}

QString Dialect::cents(const QString& amount) const
{
    return sqlite() ? QStringLiteral("CAST(ROUND(COALESCE(%1,0)*100) AS INTEGER)").arg(amount)
                    : QStringLiteral("ROUND(CAST(COALESCE(%1,0) AS NUMERIC)*100)").arg(amount);
}

// The branch IDs are the program's own numbers, written into the statement as such.
QString Dialect::contractHere(const QString& row) const
{
    if (!branch)
        return QString();
    return QStringLiteral(" AND COALESCE((SELECT bt.\"取车网点ID\" FROM \"合同条款\" bt WHERE bt.\"合同ID\" = "
                          "%1.\"ID\"), %2) = %3")
        .arg(row)
        .arg(firstBranch)
        .arg(*branch);
}

QString Dialect::bookingHere(const QString& row) const
{
    if (!branch)
        return QString();
    return QStringLiteral(" AND COALESCE(%1.\"取车网点ID\", %2) = %3").arg(row).arg(firstBranch).arg(*branch);
}

QString Dialect::plateHere(const QString& plate) const
{
    if (!branch)
        return QString();
    return QStringLiteral(
               " AND EXISTS (SELECT 1 FROM \"车辆信息\" bv JOIN \"车辆网点\" bb ON bb.\"车辆ID\" = bv.\"ID\" "
               "WHERE bv.\"车牌号码\" = %1 AND bb.\"所属网点ID\" = %2)")
        .arg(plate)
        .arg(*branch);
}

QString Dialect::bucketStart(const QString& at, Bucket by) const
{
    if (sqlite()) {
        switch (by) {
        case Bucket::Day:
            return QStringLiteral("substr(%1, 1, 10)").arg(at);
        case Bucket::Month:
            return QStringLiteral("(substr(%1, 1, 7) || '-01')").arg(at);
        case Bucket::Week:
            return QStringLiteral("date(%1, '-' || ((CAST(strftime('%w', %1) AS INTEGER) + 6) % 7) || ' days')")
                .arg(at);
        }
    }
    const char* field = by == Bucket::Day ? "day" : by == Bucket::Week ? "week" : "month";
    return QStringLiteral("to_char(date_trunc('%1', %2), 'YYYY-MM-DD')").arg(QLatin1String(field), at);
}

Period periodOf(const QDate& from, const QDate& to)
{
    return {QDateTime(from, QTime(0, 0)), QDateTime(to.addDays(1), QTime(0, 0))};
}

Period periodOf(const ReportOptions& o)
{
    return periodOf(o.from, o.to);
}

QDateTime nowOf(const ReportOptions& o)
{
    return o.now.isValid() ? o.now : currentDateTime();
}

qint64 centsAt(const RecordSet& rs, int row, int column)
{
    return rs.isNull(row, column) ? 0 : std::llround(rs.number(row, column));
}

QString tenthsText(qint64 part, qint64 whole, qint64 scale)
{
    if (whole <= 0)
        return QStringLiteral("0.0");
    const qint64 tenths = (part * scale * 10 + whole / 2) / whole;
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

QString changeText(qint64 now, qint64 before)
{
    if (before == 0)
        return QStringLiteral("-");
    // Tenths of a percent of what there was, rounded half up, exact in integers.
    const qint64 base = std::llabs(before);
    const qint64 tenths = (std::llabs(now - before) * 1000 + base / 2) / base;
    const bool down = now < before && tenths != 0;
    return QStringLiteral("%1%2.%3").arg(down ? QLatin1Char('-') : QLatin1Char('+')).arg(tenths / 10).arg(tenths % 10);
}

int TableBuilder::text(const char* name)
{
    return m_table.records.addField(QString::fromUtf8(name), FieldKind::Text);
}

int TableBuilder::number(const char* name)
{
    return m_table.records.addField(QString::fromUtf8(name), FieldKind::Number);
}

int TableBuilder::money(const char* name)
{
    const int c = m_table.records.addField(QString::fromUtf8(name), FieldKind::Number);
    m_table.money.push_back(c);
    return c;
}

int TableBuilder::date(const char* name)
{
    return m_table.records.addField(QString::fromUtf8(name), FieldKind::Date);
}

} // namespace reports::layer
