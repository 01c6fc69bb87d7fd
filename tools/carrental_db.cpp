// carrental-db: makes a new database for the program.
//   carrental-db create PATH|postgresql://host/dbname [--demo]
#include "data/database_builder.h"
#include "data/db_error.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {
int usage()
{
    std::fprintf(stderr, "usage: carrental-db create PATH|postgresql://host/dbname [--demo]\n"
                         "  Creates a new database: the tables and views, the three rental modes and the\n"
                         "  administrator admin (password kelpo). --demo adds a small demo office.\n"
                         "  An existing file is never overwritten.\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 2 || args[0] != QLatin1String("create"))
        return usage();
    CreateOptions options;
    options.demo = args.removeAll(QStringLiteral("--demo")) > 0;
    if (args.size() != 2)
        return usage();
    const QString location = args[1];
    try {
        CreateDatabase(location, options);
    } catch (const DbError& e) {
        std::fprintf(stderr, "carrental-db: %s\n", qUtf8Printable(e.message()));
        return 1;
    }
    std::printf("created %s%s\n", qUtf8Printable(location), options.demo ? " with the demo office" : "");
    return 0;
}
