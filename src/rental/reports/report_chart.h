#pragma once
// The bars a report's chart draws, taken from its main table: revenue by period, the cars by
// utilisation (the busiest at the top, the idle ones at the bottom), the ten best customers.
// The day's cash has no chart.
#include "rental/core/reports.h"

#include <QList>
#include <QStringList>

class QChart;

struct ChartBars
{
    QString valueName; // the table's column the bars stand for
    QStringList labels;
    QList<qreal> values;
    bool horizontal = false;
};

// Bars in the order they are drawn (a horizontal chart draws its first bar at the bottom).
ChartBars chartBarsOf(reports::ReportKind kind, const RecordSet& main);
bool hasChart(reports::ReportKind kind);

// A new chart of the bars, titled.
QChart* makeBarChart(const ChartBars& bars, const QString& title);

// At most this many cars are drawn: beyond it the busiest and the least used halves.
constexpr int kMaxVehicleBars = 60;
