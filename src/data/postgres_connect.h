#pragma once
// Making the connection to a PostgreSQL server: what a server location is (engine.h), the
// program's defaults around it, and connecting again through the location's hosts after the
// server went away.
#include <QByteArray>
#include <QString>
#include <libpq-fe.h>

namespace pg {

// libpq reads more than one host in the location (host1,host2 in either form).
bool namesSeveralHosts(const QByteArray& location);

// One connection attempt with the program's defaults (each of which the location may set
// otherwise); waits at most timeoutSeconds for each host. Never null: see PQstatus.
PGconn* connectOnce(const QByteArray& location, int timeoutSeconds);

// Connects again after the connection broke, through the hosts, pausing between attempts (see
// server_wait.h), each attempt off the calling thread so that the caller's pauses keep its
// windows alive. Gives up when the waiting handlers say so: null, with libpq's last reason.
PGconn* reconnect(const QByteArray& location, const QString& shownLocation, QString* why);

} // namespace pg
