#pragma once
// Hours a vehicle comes back late: the whole hours from the planned return to the actual one
// (90 minutes late is 1 hour), 0 when it comes back on time or early.
#include <QDateTime>

namespace rental {

int wholeHoursLate(const QDateTime& planned, const QDateTime& actual);

} // namespace rental
