#pragma once
// The contracts due back today or already late: every contract still out ("出租") whose
// planned return (还车时间) falls on today or earlier, with the customer's telephone, the
// vehicle's plate and name and the whole hours it is late, the latest-due first.
#include "data/record_set.h"

#include <QDateTime>

class clsCurrentDb;

namespace rental {

inline constexpr const char* kHoursLateColumn = "超时小时";

// The list as of `now`. Throws DbError.
RecordSet dueContracts(clsCurrentDb& db, const QDateTime& now);

} // namespace rental
