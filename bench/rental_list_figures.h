#pragma once
// The figures of the rental list (租车信息管理): opened, its column widths, filtered, sorted,
// printed, and the peak memory of a process of its own that signs in and works it.
#include <QString>

class MainWindow;
struct Options;
struct pg_conn;

// Counts the grids' paints from now on, so that a figure that says "the grid showing the
// result" is one.
void countGridPaints();
// Prints the figures; false when the list did not do what it should.
bool rentalListFigures(MainWindow& main, const Options& options, const QString& out);
// A libpq connection of its own to the server the session uses; null (told on stderr) when none.
pg_conn* connectRaw(const QString& location);
// The body of the child process that the peak memory is measured in (--peak-child).
int peakChild(const Options& options, const QString& out);
