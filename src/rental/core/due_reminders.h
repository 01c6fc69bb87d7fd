#pragma once
// What the due list (到期提醒) reminds the counter of: the contracts due back today or late (as
// dueContracts lists them, the latest-due first), then the bookings "预约" to be picked up today
// and the no-shows (a booking whose pickup has passed), the earliest pickup first. Each row says
// which it is in 到期事项; a booking's row has no contract ID but its key in 预约ID.
#include "data/record_set.h"
#include "rental/core/due_contracts.h"

#include <QDateTime>

class clsCurrentDb;

namespace rental {

inline constexpr const char* kReminderColumn = kDueWhatColumn;
inline constexpr const char* kReservationIdColumn = "预约ID";
inline const QString kReminderReturn = QStringLiteral("到期还车");
inline const QString kReminderPickup = QStringLiteral("今日取车");
inline const QString kReminderNoShow = QStringLiteral("预约未到");

// Added to a booking's 到期事项 while its car is still out on the contract of that number.
QString notBackNote(const QString& contractNumber);

// The list as of `now`. Throws DbError.
RecordSet dueReminders(clsCurrentDb& db, const QDateTime& now);

} // namespace rental
