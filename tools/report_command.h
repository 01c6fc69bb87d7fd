#pragma once
#include <QStringList>

// carrental-db report daily|revenue|utilisation|customers LOCATION --from YYYY-MM-DD
//   --to YYYY-MM-DD [--by day|week|month] [--clerk NAME]
// args: what follows "report". Prints the report's tables as UTF-8 tab-separated text; exit 0,
// 2 for a bad option or date, 1 when the database cannot be read.
int runReportCommand(const QStringList& args);
