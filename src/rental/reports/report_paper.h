#pragma once
// A report on paper, as HTML for the paper printer: the office's name, the report's title and
// period, the chart's picture where there is one, then each table under its title. A table's
// header row repeats on every page it runs onto; money stands to the right with two decimals and
// 元, the total row in bold. The day's cash ends with the cash to count and a line to sign.
#include "rental/core/reports.h"

#include <QString>
#include <vector>

struct ReportPaper
{
    QString office;
    QString caption;
    QString period;
    QString chartImage; // the picture's resource name; empty: no chart
    reports::ReportKind kind = reports::ReportKind::Revenue;
    const std::vector<reports::ReportTable>* tables = nullptr;
};

QString reportPaperHtml(const ReportPaper& paper);
// The one table as the paper shows it.
QString reportTableHtml(const reports::ReportTable& table);
