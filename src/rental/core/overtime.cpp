#include "rental/core/overtime.h"

#include "data/record_set.h"
#include "rental/core/fee_computation.h"

#include <algorithm>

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
    if (!start.isValid() || !planned.isValid() || !actual.isValid())
        return planned;
    // An early return pays to the planned return: it adds no units, and overtime is only ever
    // counted after the planned return.
    const qint64 added = std::max<qint64>(0, rentUnits(mode, start.date(), actual.date()) -
                                                 rentUnits(mode, start.date(), planned.date()));
    switch (mode) {
    case RentalMode::Daily:
        return planned.addDays(added);
    case RentalMode::Weekly:
        return planned.addDays(7 * added);
    case RentalMode::Monthly:
        return planned.addMonths(static_cast<int>(added));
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
