#pragma once
// Making a new database: the schema, the three rental modes and the first administrator; on
// request a believable demo office besides.
#include "data/password.h"

#include <QString>

class clsCurrentDb;

struct CreateOptions
{
    bool demo = false;
    // With demo: the demo chain of three branches instead of the single office.
    bool chain = false;
    QString adminName = QStringLiteral("admin");
    QString adminPassword = QString::fromLatin1(kBuiltInPassword);
};

// Throws DbError. Refuses a file that exists, and a server database that already has tables.
void createDatabase(const QString& location, const CreateOptions& options);

// What fills the demo office (CreateOptions::demo). It is made through the rental core's own
// actions, a floor above this one, so the programs hand it over at start; without one a demo
// is refused. Returns the one it replaces.
using DemoOfficeMaker = void (*)(clsCurrentDb& db);
DemoOfficeMaker setDemoOfficeMaker(DemoOfficeMaker maker);
// The same for the demo chain (CreateOptions::chain).
DemoOfficeMaker setDemoChainMaker(DemoOfficeMaker maker);
