// carrental-db: makes a new database for the program, backs it up and restores it.
//   carrental-db create PATH|postgresql://host/dbname [--demo]
//   carrental-db backup LOCATION DEST
//   carrental-db restore BACKUP LOCATION [--replace]
#include "data/backup.h"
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
                         "  An existing file is never overwritten.\n"
                         "usage: carrental-db backup LOCATION DEST\n"
                         "  Copies the database to the new file DEST while workstations keep working\n"
                         "  (a PostgreSQL database through pg_dump, in its custom format).\n"
                         "usage: carrental-db restore BACKUP LOCATION [--replace]\n"
                         "  Checks the copy, then puts it at LOCATION; an existing database is replaced\n"
                         "  only with --replace.\n");
    return 2;
}

int fail(const DbError& e)
{
    std::fprintf(stderr, "carrental-db: %s\n", qUtf8Printable(e.message()));
    return 1;
}

int create(QStringList args)
{
    CreateOptions options;
    options.demo = args.removeAll(QStringLiteral("--demo")) > 0;
    if (args.size() != 1)
        return usage();
    const QString location = args[0];
    try {
        CreateDatabase(location, options);
    } catch (const DbError& e) {
        return fail(e);
    }
    std::printf("created %s%s\n", qUtf8Printable(location), options.demo ? " with the demo office" : "");
    return 0;
}

int backup(const QStringList& args)
{
    if (args.size() != 2)
        return usage();
    try {
        BackupDatabase(args[0], args[1]);
    } catch (const DbError& e) {
        return fail(e);
    }
    std::printf("backed up %s to %s\n", qUtf8Printable(args[0]), qUtf8Printable(args[1]));
    return 0;
}

int restore(QStringList args)
{
    const bool replace = args.removeAll(QStringLiteral("--replace")) > 0;
    if (args.size() != 2)
        return usage();
    try {
        RestoreDatabase(args[0], args[1], replace);
    } catch (const DbError& e) {
        return fail(e);
    }
    std::printf("restored %s from %s\n", qUtf8Printable(args[1]), qUtf8Printable(args[0]));
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args[0];
    if (command == QLatin1String("create"))
        return create(args.mid(1));
    if (command == QLatin1String("backup"))
        return backup(args.mid(1));
    if (command == QLatin1String("restore"))
        return restore(args.mid(1));
    return usage();
}
