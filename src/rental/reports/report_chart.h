#pragma once
// The bars a report's chart draws, taken from its main table (never its total row): revenue by
// period, the cars by utilisation (the busiest at the top, the idle ones at the bottom), the ten
// best customers. The day's cash and the holdings have no chart. The amount axis runs in even
// steps of 1, 2 or 5 times a power of ten and is titled with its unit; the category labels are
// shortened and turned where many stand side by side.
#include "rental/core/reports.h"

#include <QList>
#include <QStringList>

class QChart;

struct ChartBars
{
    QString valueName; // the table's column the bars stand for
    QString axisTitle; // the value axis's title, with its unit: "营业额(元)"
    QStringList labels;
    QList<qreal> values;
    bool horizontal = false;
};

// Bars in the order they are drawn (a horizontal chart draws its first bar at the bottom).
ChartBars chartBarsOf(reports::ReportKind kind, const reports::ReportTable& main);
bool hasChart(reports::ReportKind kind);

// A new chart of the bars, titled.
QChart* makeBarChart(const ChartBars& bars, const QString& title);

// An axis from 0 to top in steps that read evenly: the step (1, 2 or 5 times a power of ten)
// and the number of steps, at most about six.
struct AxisSteps
{
    double step = 1;
    int count = 1;
    double top() const { return step * count; }
};
AxisSteps evenSteps(double highest);

// At most this many cars are drawn: beyond it the busiest and the least used halves. Each keeps
// a line of its own, so its plate stays readable.
constexpr int kMaxVehicleBars = 16;

// The height the chart needs so that every label keeps a line of its own (a category axis
// shows "…" for a label it has less height for than the label's font).
int chartHeightFor(const ChartBars& bars);
// Above this many periods side by side their labels are turned upright; above the second, only
// every n-th period is named, so that a label never has less room than its font.
constexpr int kUprightLabels = 12;
constexpr int kMaxPeriodLabels = 16;
