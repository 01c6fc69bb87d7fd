#pragma once
// Moving a car from one branch of the chain to another: it leaves (在途), then arrives (已到达,
// and the database puts it at the destination) or the move is called off (已取消, the car stays
// where it was). The database refuses a car that is not at the branch it leaves, is out on a
// contract, is already on its way, or would miss a booking; the refusal comes back as the message.
#include "rental/core/contract_actions.h"

#include <QDateTime>
#include <QString>

class clsCurrentDb;

namespace rental {

// 调出: the car with that plate leaves branch `from` for `to`, expected there at `arrival`.
ActionResult sendCar(clsCurrentDb& db, const QString& plate, qint64 from, qint64 to, const QDateTime& arrival,
                     const QDateTime& now);
// 到达: the transfer ends with the car at its destination, now.
ActionResult receiveCar(clsCurrentDb& db, qint64 transferId, const QDateTime& now);
// 取消: the transfer ends, the car where it left from.
ActionResult callOffTransfer(clsCurrentDb& db, qint64 transferId);

} // namespace rental
