#include "rental/core/overtime.h"

#include "data/record_set.h"
#include "rental/core/fee_computation.h"

namespace rental {

int wholeHoursLate(const QDateTime& planned, const QDateTime& actual)
{
    if (!planned.isValid() || !actual.isValid())
        return 0;
    // Counted on the office's wall clock, as the dates are stored: a clock change overnight
    // neither adds nor takes an hour.
    const qint64 seconds = RecordSet::dateKeyFrom(actual) - RecordSet::dateKeyFrom(planned);
    return seconds > 0 ? static_cast<int>(seconds / 3600) : 0;
}

QDateTime rentPaidUntil(RentalMode mode, const QDateTime& start, const QDateTime& planned, const QDateTime& actual)
{
    if (!start.isValid() || !actual.isValid())
        return planned;
    const qint64 units = rentUnits(mode, start.date(), actual.date());
    switch (mode) {
    case RentalMode::Daily:
        return start.addDays(units);
    case RentalMode::Weekly:
        return start.addDays(7 * units);
    case RentalMode::Monthly:
        return start.addMonths(static_cast<int>(units));
    case RentalMode::Unknown:
        break;
    }
    return planned;
}

int suggestedOvertimeHours(RentalMode mode, const QDateTime& start, const QDateTime& planned, const QDateTime& actual)
{
    return wholeHoursLate(rentPaidUntil(mode, start, planned, actual), actual);
}

} // namespace rental
