#pragma once
// The due list of one branch of a chain, or of every branch with the branch on each row: the
// contracts due back that were made there or are to come back there, the bookings to be picked
// up there, the papers of its cars, and the cars arriving there by transfer.
#include "data/record_set.h"

#include <QDateTime>
#include <QString>
#include <optional>

class clsCurrentDb;

namespace rental {

// A car on its way here from another branch, or a contract made elsewhere to come back here.
inline const QString kReminderArrival = QStringLiteral("今日到达");
inline constexpr const char* kDueBranchColumn = "网点";

// branch: the key of the branch, or nothing for every branch. Throws DbError.
RecordSet dueListAtBranch(clsCurrentDb& db, const QDateTime& now, std::optional<qint64> branch);

} // namespace rental
