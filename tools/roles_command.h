#pragma once
#include <QStringList>

// carrental-db roles URI OWNER WORKSTATION; args: what follows "roles".
int runRolesCommand(const QStringList& args);
