#pragma once
#include <QStringList>

// carrental-db password URI NAME: the operator's new server password, read from the standard input.
int runPasswordCommand(const QStringList& args);
