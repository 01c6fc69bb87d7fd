#pragma once
// The cars a branch expects: those out on a contract agreed to come back there, and those on
// their way there from another branch, due by the end of a day (late ones included). The due
// list shows them for the workstation's branch.
#include "data/record_set.h"

#include <QDate>

class clsCurrentDb;

namespace rental {

inline constexpr const char* kArrivalKindColumn = "到达方式"; // "还车" or "调车"
inline const QString kArrivalByReturn = QStringLiteral("还车");
inline const QString kArrivalByTransfer = QStringLiteral("调车");

// Columns 到达方式, 车牌号码, 预计到达 (null: a transfer with no expected time), 来自网点 and 单号
// (the contract number, or the transfer's key), the soonest first. A contract kept without
// branches was to come back at the first branch. Throws DbError.
RecordSet arrivalsAt(clsCurrentDb& db, qint64 branch, const QDate& byDay);

} // namespace rental
