#include "rental/reports/report_chart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QFont>
#include <QFontMetrics>
#include <QHorizontalBarSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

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

// A day's label without its year ("12-31"), a week's without it ("W53"), where there are many.
QString shortPeriod(const QString& label)
{
    if (label.size() == 10 && label[4] == QLatin1Char('-'))
        return label.mid(5);
    if (label.size() == 8 && label[5] == QLatin1Char('W'))
        return label.mid(5);
    return label;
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

int rowsOf(const reports::ReportTable& t)
{
    return t.records.RecordCount() - (t.totalRow ? 1 : 0);
}

} // namespace

AxisSteps evenSteps(double highest)
{
    if (!(highest > 0))
        return {1, 1};
    const double rough = highest / 5;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        step = m * power;
        if (step >= rough)
            break;
    }
    return {step, std::max(1, static_cast<int>(std::ceil(highest / step - 1e-9)))};
}

QFont labelFont()
{
    QFont small = QBarCategoryAxis().labelsFont();
    small.setPointSizeF(std::max(7.0, small.pointSizeF() - 1));
    return small;
}

int chartHeightFor(const ChartBars& bars)
{
    const QFontMetrics metrics(labelFont());
    if (bars.horizontal)
        return std::max(240, static_cast<int>(bars.labels.size()) * (metrics.height() + 8) + 150);
    if (!bars.horizontal && bars.labels.size() > kUprightLabels) {
        int widest = 0;
        for (const QString& label : bars.labels)
            widest = std::max(widest, metrics.horizontalAdvance(label));
        return 240 + widest;
    }
    return 240;
}

bool hasChart(reports::ReportKind kind)
{
    return kind == reports::ReportKind::Revenue || kind == reports::ReportKind::Utilisation ||
           kind == reports::ReportKind::Customers;
}

ChartBars chartBarsOf(reports::ReportKind kind, const reports::ReportTable& table)
{
    using reports::ReportKind;
    ChartBars bars;
    const RecordSet& main = table.records;
    const int rows = rowsOf(table);
    switch (kind) {
    case ReportKind::Daily:
    case ReportKind::Holdings:
        return bars;
    case ReportKind::Revenue: {
        bars.valueName = reports::column::revenue;
        bars.axisTitle = QStringLiteral("营业额(元)");
        const int label = main.fieldIndex(reports::column::period);
        const int value = main.fieldIndex(bars.valueName);
        for (int r = 0; r < rows; ++r) {
            bars.labels << (rows > kUprightLabels ? shortPeriod(main.text(r, label)) : main.text(r, label));
            bars.values << valueAt(main, r, value);
        }
        return bars;
    }
    case ReportKind::Utilisation: {
        bars.valueName = reports::column::utilisation;
        bars.axisTitle = QStringLiteral("利用率(%)");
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
        bars.axisTitle = QStringLiteral("营业额(元)");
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
    QAbstractAxis* categories = nullptr;
    const int count = static_cast<int>(bars.labels.size());
    if (!bars.horizontal && count > kMaxPeriodLabels) {
        // Too many to name each: every n-th bar is named, under its middle, the rest in between.
        const int every = (count + kMaxPeriodLabels - 1) / kMaxPeriodLabels;
        auto* thinned = new QCategoryAxis;
        thinned->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        thinned->setRange(-0.5, count - 0.5);
        thinned->setStartValue(-0.5);
        for (int i = 0; i < count; i += every)
            thinned->append(bars.labels[i], i);
        categories = thinned;
    } else {
        auto* named = new QBarCategoryAxis;
        named->append(bars.labels);
        categories = named;
    }
    categories->setLabelsFont(labelFont());
    if (!bars.horizontal && count > kUprightLabels)
        categories->setLabelsAngle(-90);
    auto* values = new QValueAxis;
    const qreal highest = bars.values.isEmpty() ? 0 : *std::max_element(bars.values.begin(), bars.values.end());
    // A share runs to 100 % at most, in tens.
    const AxisSteps steps = bars.horizontal
                                ? AxisSteps{highest > 50 ? 20.0 : 10.0,
                                            std::max(1, static_cast<int>(std::ceil(std::min<qreal>(highest, 100) /
                                                                                   (highest > 50 ? 20.0 : 10.0))))}
                                : evenSteps(highest);
    values->setRange(0, steps.top());
    values->setTickCount(steps.count + 1);
    values->setLabelFormat(steps.step < 1 ? QStringLiteral("%.1f") : QStringLiteral("%.0f"));
    values->setTitleText(bars.axisTitle);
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
