// carrental-db roles LOCATION OWNER WORKSTATION: the owner and workstation roles of an office's
// PostgreSQL database (see docs/shared-database.md). Run as a superuser after create.
#include "data/db_error.h"
#include "data/engine.h"
#include "data/server_roles.h"
#include "data/session.h"

#include <QStringList>
#include <cstdio>

int runRolesCommand(const QStringList& args)
{
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: carrental-db roles postgresql://host/dbname OWNER WORKSTATION\n");
        return 2;
    }
    const QString& location = args[0];
    if (!isServerLocation(location)) {
        std::fprintf(stderr, "carrental-db: roles are for a PostgreSQL database; %s is a file\n",
                     qUtf8Printable(location));
        return 2;
    }
    try {
        clsCurrentDb db(location, clsCurrentDb::SchemaCheck::TablesOnly);
        if (!db.isOpen())
            throw DbError(db.openError());
        setUpServerRoles(db, args[1], args[2]);
    } catch (const DbError& e) {
        std::fprintf(stderr, "carrental-db: %s\n", qUtf8Printable(e.message()));
        return 1;
    }
    std::printf("roles set up on %s: owner %s, workstation %s\n", qUtf8Printable(location), qUtf8Printable(args[1]),
                qUtf8Printable(args[2]));
    return 0;
}
