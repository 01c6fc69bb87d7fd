#pragma once
#include <QStringList>

// carrental-db roles URI OWNER GATE; args: what follows "roles".
int runRolesCommand(const QStringList& args);
