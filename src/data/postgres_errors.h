#pragma once
// What the operator is told of a failure on the PostgreSQL server.
#include <QString>

namespace pg {

// What the operator is to do about a failure of the server's storage or of the role's rights.
// Empty for a failure that needs no advice.
QString serverAdvice(const QString& state);

} // namespace pg
