#pragma once
// The failover drill: three workstations renting out and settling against a location for a
// number of seconds, each through the program's own session and actions on a thread of its
// own, while the server's machine may die under them. Prints what the server acknowledged and
// what it holds afterwards (see runDrill).
#include <QString>

// Runs the drill and prints its tab-separated lines: drill_committed, drill_found, drill_lost,
// drill_doubled, drill_longest_gap_s, drill_check_exit. tool is carrental-db, run as check at the
// end. Returns 0 when nothing was lost or doubled and check passed, 1 otherwise.
int runDrill(const QString& location, int seconds, const QString& tool);

// The engine's own failover time: one insert every 100 ms through libpq alone, reconnecting at
// once after a failure, for seconds. Prints bare_committed, bare_found, bare_lost and
// bare_longest_gap_s. The location names a database of its own (the loop makes its table).
int runBareLoop(const QString& location, int seconds);
