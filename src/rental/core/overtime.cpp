#include "rental/core/overtime.h"

#include "data/record_set.h"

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

} // namespace rental
