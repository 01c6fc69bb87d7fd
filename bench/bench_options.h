#pragma once
// The benchmark's command line: the office's size and shape, where its database is, and for how
// long check may run.
#include "bench_database.h"

#include <QString>
#include <QStringList>

// The value of --name VALUE or --name=VALUE; empty when not given.
QString argument(const QStringList& args, const char* name);

struct Options
{
    QString folder; // the database file (when no location is given) and the printed sheets
    int rows = 100000;
    QString location; // the database: a file in folder, or a server
    OfficeShape shape = OfficeShape::Real;
    int checkTimeout = 600; // seconds
    int branches = 0;       // a chain of branches (real shape); 0: a single office

    explicit Options(const QStringList& args);
    QStringList childArguments() const;
};
