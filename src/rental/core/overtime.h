#pragma once
// Hours a vehicle is kept beyond what its rent pays for. The settlement prices the rent over the
// actual period, so the rent pays for the units that period is charged (whole days, weeks or
// months), counted from the start's clock time: 日租 from Saturday 09:00 charged one day pays
// until Sunday 09:00, whatever return was planned. Only the whole hours from there to the actual
// return are suggested as overtime, 0 when there are none; a shorter plan never costs more.
#include "rental/core/fee_lookup.h"

#include <QDateTime>

namespace rental {

// The whole hours from planned to actual (90 minutes late is 1 hour), 0 when not late.
int wholeHoursLate(const QDateTime& planned, const QDateTime& actual);

// The moment the rent over the period from start to actual pays up to: the start moved on by the
// units charged. A mode the rent does not know pays up to the planned return.
QDateTime rentPaidUntil(RentalMode mode, const QDateTime& start, const QDateTime& planned, const QDateTime& actual);

// The suggested "超时时间": whole hours from rentPaidUntil to the actual return.
int suggestedOvertimeHours(RentalMode mode, const QDateTime& start, const QDateTime& planned, const QDateTime& actual);

} // namespace rental
