#pragma once
// carrental-db check in a process of its own, the program's backup, and the time the database
// took to make.
#include "clerk_figures.h"

#include <QString>

// carrental-db beside the benchmark (its build folder, or the folder it was installed into),
// else on the PATH; empty when there is none.
QString findDatabaseTool(const QString& benchFolder);

// Prints the figures; false when carrental-db could not be run.
bool toolFigures(const ClerkContext& c);
