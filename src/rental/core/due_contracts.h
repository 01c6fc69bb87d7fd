#pragma once
// The contracts due back today or already late: every contract still out ("出租") whose
// planned return (还车时间) falls on today or earlier, with the customer's telephone, the
// vehicle's plate and name and the whole hours it is late, the latest-due first.
#include "data/record_set.h"

#include <QDateTime>
#include <optional>

class clsCurrentDb;

namespace rental {

inline constexpr const char* kHoursLateColumn = "超时小时";

// The list as of `now`. Throws DbError.
RecordSet dueContracts(clsCurrentDb& db, const QDateTime& now);

inline constexpr const char* kDueWhatColumn = "到期事项";
// The due list window's rows: the reminders (contracts due back, the day's pickups and the
// no-shows, as dueReminders lists them), then the licences, insurance and inspections ending
// within 30 days, the soonest first, under the same columns: no key, the customer's name and
// telephone or the car's plate and name, and the day it ends as 还车时间, what ends in
// 到期事项. Throws DbError.
RecordSet dueList(clsCurrentDb& db, const QDateTime& now);

// One cell of `from` appended to `to`'s same column, as the due lists build their rows.
void copyDueCell(const RecordSet& from, int row, int column, RecordSet& to);

// Rows read already (after sign-in, off the window's thread), for the due list to show instead
// of reading them again: the next take returns them, once. Both on the window's thread.
void offerDueContracts(RecordSet rows);
std::optional<RecordSet> takeOfferedDueContracts();

} // namespace rental
