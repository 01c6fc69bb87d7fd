#pragma once
// What the clerk waits for, through the real windows (offscreen): signing in until the main
// window answers and the due list is up, opening each list window, the query window and its
// 返回, opening the rental editor and the settlement, storing a rent-out and a settlement,
// saving a vehicle and a customer from their lists, renaming the customer with the most
// contracts, and `carrental-db check` and `backup`. Each figure is the median of five runs,
// interleaved with its floor where it has one, and comes with the longest time the window did
// not answer; the spread of the runs goes to stderr.
#include "bench_database.h"

#include <QString>

class MainWindow;
struct sqlite3;
struct pg_conn;

struct ClerkContext
{
    QString location;
    bool server = false;
    sqlite3* rawSqlite = nullptr; // the session's own connection
    pg_conn* rawServer = nullptr; // a libpq connection of the floors' own
    QString out;                  // a folder for copies and papers
    MakeFigures made;
    QString tool; // carrental-db
    int checkTimeoutSeconds = 600;
    // On a chain: the branch whose windows are measured (its lists, its cars); 0: the office.
    qint64 branch = 0;
    bool backup = true; // the backup's figure (a chain's is left out: see the README)
};

// Prints the figures; returns false when a window did not do what it should.
bool runClerkFigures(MainWindow& main, const ClerkContext& context);
