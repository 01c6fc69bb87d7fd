#pragma once
// Making a new database: the schema, the three rental modes and the first administrator; on
// request a believable demo office besides.
#include "data/password.h"

#include <QString>

class clsCurrentDb;

struct CreateOptions
{
    bool demo = false;
    QString adminName = QStringLiteral("admin");
    QString adminPassword = QString::fromLatin1(kBuiltInPassword);
};

// Throws DbError. Refuses a file that exists, and a server database that already has tables.
void createDatabase(const QString& location, const CreateOptions& options);

// Fills an empty database with the demo office, in one transaction.
void fillDemoOffice(clsCurrentDb& db);
