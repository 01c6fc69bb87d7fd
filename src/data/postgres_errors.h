#pragma once
// What the operator is told of a failure on the PostgreSQL server.
#include <QString>

namespace pg {

// What the operator is to do first about a failure the server reports, by its SQLSTATE (its
// storage, the role's rights, a connection gone, a rule of the server's own, a table missing).
// Empty for a failure nothing more is known of.
QString serverAdvice(const QString& state);
// The server takes no more of this connection's writes: it went read-only (a primary demoted
// in a failover), is shutting down, or the connection failed. Nothing the statement did stays.
bool serverGoing(const QString& state);
// A connection that opened and then broke: the statement did not reach the server, or its answer
// did not come back.
QString connectionLostAdvice();
// Why a connection could not be made, in the operator's words, libpq's text after it.
QString cannotConnectText(const QString& why);

} // namespace pg
