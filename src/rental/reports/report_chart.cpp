#include "rental/reports/report_chart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QValueAxis>
#include <algorithm>

namespace {

qreal valueAt(const RecordSet& rs, int row, int column)
{
    // Percentages are kept as their one-decimal text; amounts and counts as numbers.
    return rs.field(column).kind == FieldKind::Number ? rs.number(row, column) : rs.text(row, column).toDouble();
}

// A customer is stored as "name idcard #ID": the chart shows the name.
QString customerName(const QString& text)
{
    const QString name = text.section(QLatin1Char(' '), 0, 0);
    return name.isEmpty() ? text : name;
}

// A category axis takes each label once: a second "王五" becomes "王五(2)".
void makeUnique(QStringList& labels)
{
    for (int i = 0; i < labels.size(); ++i) {
        const QString base = labels[i];
        for (int n = 2; labels.indexOf(labels[i]) < i; ++n)
            labels[i] = QStringLiteral("%1(%2)").arg(base).arg(n);
    }
}

} // namespace

bool hasChart(reports::ReportKind kind)
{
    return kind != reports::ReportKind::Daily && kind != reports::ReportKind::Holdings;
}

ChartBars chartBarsOf(reports::ReportKind kind, const RecordSet& main)
{
    using reports::ReportKind;
    ChartBars bars;
    const int rows = main.RecordCount();
    switch (kind) {
    case ReportKind::Daily:
    case ReportKind::Holdings:
        return bars;
    case ReportKind::Revenue: {
        bars.valueName = reports::column::revenue;
        const int label = main.fieldIndex(reports::column::period);
        const int value = main.fieldIndex(bars.valueName);
        for (int r = 0; r < rows; ++r) {
            bars.labels << main.text(r, label);
            bars.values << valueAt(main, r, value);
        }
        return bars;
    }
    case ReportKind::Utilisation: {
        bars.valueName = reports::column::utilisation;
        bars.horizontal = true;
        const int label = main.fieldIndex(reports::column::plate);
        const int value = main.fieldIndex(bars.valueName);
        std::vector<int> shown;
        for (int r = 0; r < rows; ++r) {
            if (rows <= kMaxVehicleBars || r < kMaxVehicleBars / 2 || r >= rows - kMaxVehicleBars / 2)
                shown.push_back(r);
        }
        // The table runs busiest first; the chart's first bar is its lowest.
        std::reverse(shown.begin(), shown.end());
        for (const int r : shown) {
            bars.labels << main.text(r, label);
            bars.values << valueAt(main, r, value);
        }
        return bars;
    }
    case ReportKind::Customers: {
        bars.valueName = reports::column::revenue;
        const int label = main.fieldIndex(reports::column::customer);
        const int value = main.fieldIndex(bars.valueName);
        for (int r = 0; r < std::min(rows, 10); ++r) {
            bars.labels << customerName(main.text(r, label));
            bars.values << valueAt(main, r, value);
        }
        return bars;
    }
    }
    return bars;
}

QChart* makeBarChart(const ChartBars& given, const QString& title)
{
    ChartBars bars = given;
    makeUnique(bars.labels);
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->hide();
    auto* set = new QBarSet(bars.valueName);
    for (const qreal v : bars.values)
        *set << v;
    QAbstractBarSeries* series = bars.horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                                 : static_cast<QAbstractBarSeries*>(new QBarSeries);
    series->append(set);
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(bars.labels);
    auto* values = new QValueAxis;
    const qreal top = bars.values.isEmpty() ? 0 : *std::max_element(bars.values.begin(), bars.values.end());
    values->setRange(0, top > 0 ? top * 1.1 : 1);
    values->setLabelFormat(QStringLiteral("%.0f"));
    if (bars.horizontal) {
        chart->addAxis(categories, Qt::AlignLeft);
        chart->addAxis(values, Qt::AlignBottom);
    } else {
        chart->addAxis(categories, Qt::AlignBottom);
        chart->addAxis(values, Qt::AlignLeft);
    }
    series->attachAxis(categories);
    series->attachAxis(values);
    return chart;
}
