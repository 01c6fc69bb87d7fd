#pragma once
// Moving cars between branches (调车): a car leaves the branch where it is, 在途 until it arrives
// at its destination or the move is called off. Each action is one transaction with its row in
// the action log; the database refuses a transfer of a car that is out, already on its way, not
// at the branch it would leave, or booked where it would no longer be.
#include "rental/core/contract_actions.h"

#include <QDateTime>
#include <optional>

class clsCurrentDb;

namespace rental {

struct TransferValues
{
    qint64 vehicleId = 0;       // 车辆信息.ID
    std::optional<qint64> from; // 调出网点ID; nothing: where the car is now
    qint64 to = 0;              // 调入网点ID
    QDateTime departure;        // 出发时间; invalid: now
    QDateTime expectedArrival;  // 到达时间 while 在途; invalid: not known
};

inline const QString kLogTransferOut = QStringLiteral("调出");
inline const QString kLogTransferArrived = QStringLiteral("调入");
inline const QString kLogTransferCancelled = QStringLiteral("取消调车");

// The car leaves: a new transfer "在途" by the signed-in clerk. id, when given, receives its key.
ActionResult transferOut(clsCurrentDb& db, const TransferValues& transfer, qint64* id = nullptr);
// The transfer under way arrives (at: invalid for now, never before it left): "已到达", and the
// car is at its destination.
ActionResult transferArrive(clsCurrentDb& db, qint64 transferId, const QDateTime& at = QDateTime());
// The transfer under way is called off: "已取消"; the car stays where it left from.
ActionResult cancelTransfer(clsCurrentDb& db, qint64 transferId);

} // namespace rental
