#pragma once
// Hours a vehicle comes back late that its rent does not already pay for. The settlement prices
// the rent over the actual period, so a late return already pays for the days (weeks, months)
// it adds: those run from the planned return, moved on by the units added. Only the whole hours
// from there to the actual return are suggested as overtime, 0 when there are none. A return on
// time or early suggests 0.
#include "rental/core/fee_lookup.h"

#include <QDateTime>

namespace rental {

// The whole hours from planned to actual (90 minutes late is 1 hour), 0 when not late.
int wholeHoursLate(const QDateTime& planned, const QDateTime& actual);

// The moment the rent over the period from start to actual pays up to.
QDateTime rentPaidUntil(RentalMode mode, const QDateTime& start, const QDateTime& planned, const QDateTime& actual);

// The suggested "超时时间": whole hours from rentPaidUntil to the actual return.
int suggestedOvertimeHours(RentalMode mode, const QDateTime& start, const QDateTime& planned, const QDateTime& actual);

} // namespace rental
