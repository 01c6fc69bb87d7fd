// carrental-db: makes, upgrades, checks, backs up and restores databases of the program.
//   carrental-db create PATH|postgresql://host/dbname [--demo]
//   carrental-db upgrade PATH|postgresql://host/dbname
//   carrental-db check PATH|postgresql://host/dbname
//   carrental-db backup LOCATION DEST
//   carrental-db restore BACKUP LOCATION [--replace]
#include "data/backup.h"
#include "data/database_builder.h"
#include "data/db_error.h"
#include "data/integrity_check.h"
#include "data/schema_version.h"
#include "data/session.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {
int usage()
{
    std::fprintf(stderr, "usage: carrental-db create PATH|postgresql://host/dbname [--demo]\n"
                         "       carrental-db upgrade PATH|postgresql://host/dbname\n"
                         "       carrental-db check PATH|postgresql://host/dbname\n"
                         "  create: a new database: the tables and views, the three rental modes and the\n"
                         "    administrator admin (password kelpo). --demo adds a small demo office.\n"
                         "    An existing file is never overwritten.\n"
                         "  upgrade: brings a database made by an older program to the current version\n"
                         "    (each step in one transaction). Back the database up first.\n"
                         "  check: lists every rule, index or table of this version that is missing or\n"
                         "    changed, and every record that breaks a rule, one line each; exits 1 when\n"
                         "    there is any.\n"
                         "usage: carrental-db backup LOCATION DEST\n"
                         "  Copies the database to the new file DEST while workstations keep working\n"
                         "  (a PostgreSQL database through pg_dump, in its custom format).\n"
                         "usage: carrental-db restore BACKUP LOCATION [--replace]\n"
                         "  Checks the copy, then puts it at LOCATION; an existing database is replaced\n"
                         "  only with --replace.\n");
    return 2;
}

int fail(const QString& message)
{
    std::fprintf(stderr, "carrental-db: %s\n", qUtf8Printable(message));
    return 1;
}

std::unique_ptr<clsCurrentDb> openExisting(const QString& location)
{
    auto db = std::make_unique<clsCurrentDb>(location, clsCurrentDb::SchemaCheck::TablesOnly);
    if (!db->isOpen())
        throw DbError(db->openError());
    return db;
}

void printLines(const QStringList& lines, std::FILE* to)
{
    for (const QString& line : lines)
        std::fprintf(to, "%s\n", qUtf8Printable(line));
}

int create(const QString& location, bool demo)
{
    CreateOptions options;
    options.demo = demo;
    createDatabase(location, options);
    std::printf("created %s%s\n", qUtf8Printable(location), demo ? " with the demo office" : "");
    return 0;
}

int upgrade(const QString& location)
{
    const auto db = openExisting(location);
    const int from = schemaVersion(*db);
    if (from > newestSchemaVersion())
        return fail(schemaVersionProblem(from, location));
    int to = from;
    QStringList putBack;
    try {
        putBack = findSchemaDifferences(*db);
        to = upgradeSchema(*db);
    } catch (const DbError& e) {
        // A vehicle on two open contracts cannot take the rule of one: those records first.
        std::fprintf(stderr, "carrental-db: the upgrade of %s failed and was undone: %s\n", qUtf8Printable(location),
                     qUtf8Printable(e.message()));
        const QStringList broken = findBrokenRecords(*db);
        if (!broken.isEmpty()) {
            std::fprintf(stderr, "carrental-db: mend these records with the older program first:\n");
            printLines(broken, stderr);
        }
        return 1;
    }
    if (to == from && !putBack.isEmpty()) {
        std::printf("put back the rules of %s (version %d):\n", qUtf8Printable(location), to);
        printLines(putBack, stdout);
    } else if (to == from) {
        std::printf("%s is already at version %d\n", qUtf8Printable(location), to);
    } else
        std::printf("upgraded %s from version %d to %d\n", qUtf8Printable(location), from, to);
    // The rules guard every change from now on; records broken before stay until mended.
    const QStringList broken = findBrokenRecords(*db);
    if (!broken.isEmpty()) {
        std::fprintf(stderr, "carrental-db: these records already break the rules; mend them in the program:\n");
        printLines(broken, stderr);
    }
    return 0;
}

int check(const QString& location)
{
    const auto db = openExisting(location);
    const QStringList differences = findSchemaDifferences(*db);
    const QStringList broken = findBrokenRecords(*db);
    printLines(differences, stdout);
    printLines(broken, stdout);
    if (!differences.isEmpty())
        std::fprintf(stderr, "carrental-db: the rules of %s are incomplete; carrental-db upgrade %s puts them back\n",
                     qUtf8Printable(location), qUtf8Printable(location));
    return broken.isEmpty() && differences.isEmpty() ? 0 : 1;
}
int backup(const QString& location, const QString& dest)
{
    backupDatabase(location, dest);
    std::printf("backed up %s to %s\n", qUtf8Printable(location), qUtf8Printable(dest));
    return 0;
}

int restore(const QString& copy, const QString& location, bool replace)
{
    restoreDatabase(copy, location, replace);
    std::printf("restored %s from %s\n", qUtf8Printable(location), qUtf8Printable(copy));
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    const bool demo = command == QLatin1String("create") && args.removeAll(QStringLiteral("--demo")) > 0;
    const bool replace = command == QLatin1String("restore") && args.removeAll(QStringLiteral("--replace")) > 0;
    const bool twoLocations = command == QLatin1String("backup") || command == QLatin1String("restore");
    if (args.size() != (twoLocations ? 2 : 1))
        return usage();
    const QString location = args[0];
    try {
        if (command == QLatin1String("backup"))
            return backup(location, args[1]);
        if (command == QLatin1String("restore"))
            return restore(location, args[1], replace);
        if (command == QLatin1String("create"))
            return create(location, demo);
        if (command == QLatin1String("upgrade"))
            return upgrade(location);
        if (command == QLatin1String("check"))
            return check(location);
    } catch (const DbError& e) {
        return fail(e.message());
    }
    return usage();
}
