#pragma once
#include <QStringList>

// carrental-db report daily|revenue|utilisation|customers LOCATION --from YYYY-MM-DD
//   --to YYYY-MM-DD [--by day|week|month] [--clerk NAME]
// carrental-db report holdings LOCATION [--at "YYYY-MM-DD HH:MM"]
// args: what follows "report". Prints the report's tables as UTF-8 tab-separated text; exit 0,
// 2 for a bad option, date, period or clerk, 1 when the database cannot be read.
int runReportCommand(const QStringList& args);
