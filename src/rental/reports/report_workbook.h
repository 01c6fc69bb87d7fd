#pragma once
// A report as a workbook: the office and the report's title, its period (the day, or the moment
// looked at), then each table under its own title with its header row; money as numbers shown
// with two decimals and 元, the total row in bold. Printed, the header row of the first table
// repeats on every page.
#include "rental/core/reports.h"

#include <QString>
#include <vector>

struct ReportBook
{
    QString office;  // empty: none
    QString caption; // "日结"
    QString period;  // "2026-12-31", "2026-12-01 至 2026-12-31", "截至 2026-12-25 12:00"
    const std::vector<reports::ReportTable>* tables = nullptr;
};

// Writes a new file at path (replacing none that exists: the caller reserves a fresh name). On
// failure returns false with the reason and leaves no file.
bool writeReportWorkbook(const ReportBook& book, const QString& path, QString* error);
