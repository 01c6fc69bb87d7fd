#pragma once
// Who rented a contract out and who settled it, for the owner's reports: as the contract's kept
// terms name them, else the administrator of its first "租车" (or "还车") row in the action log.
#include <QString>
#include <QVariantList>

namespace rental {

// An SQL expression and the values it binds, in the order its "?" stand.
struct SqlPart
{
    QString sql;
    QVariantList params;
};

// A scalar subquery naming the clerk of the contract whose key is the SQL expression
// contractKey, for the action actionlog::rentedOut or actionlog::settled; null when the log has
// no such row.
SqlPart contractClerk(const QString& contractKey, const QString& action);

} // namespace rental
