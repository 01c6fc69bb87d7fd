#pragma once
// Where the cars of a chain will be at a moment, as a booking's pick-up branch is checked: on
// its way, at the destination of a transfer that arrives by then (nowhere until it does); out on
// a contract, where it is to come back; otherwise where it is now.
#include <QDateTime>
#include <QSet>
#include <QString>

class clsCurrentDb;

namespace rental {

// The plates of the cars that will be at the branch at `when`. Throws DbError.
QSet<QString> platesAtBranch(clsCurrentDb& db, qint64 branch, const QDateTime& when);

} // namespace rental
