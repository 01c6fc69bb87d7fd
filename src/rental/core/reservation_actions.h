#pragma once
// Booking a car ahead, and what becomes of a booking: changed, cancelled, marked as a no-show,
// or picked up, when the contract is made from it. Each action is one transaction, writes its
// row in the action log and either stores all of its changes or none; the database refuses a
// booking over another one of the same car. No action shows anything.
#include "rental/core/contract_actions.h"

#include <QDateTime>
#include <QString>
#include <optional>

class clsCurrentDb;

namespace rental {

// The columns the reservation editor sets.
struct ReservationValues
{
    QString number;          // 预约编号
    QString plate;           // 车牌ID
    QString customer;        // 客户ID
    QString mode;            // 租赁模式
    QDateTime pickup;        // 取车时间
    QDateTime plannedReturn; // 还车时间
    double advance = 0;      // 预付定金
    QString note;            // 备注
};

// The words of the action log's action column for bookings.
inline const QString kLogCancelled = QStringLiteral("取消预约");
inline const QString kLogNoShow = QStringLiteral("未到");
inline const QString kLogPickedUp = QStringLiteral("取车");

// A new booking "预约", stamped with the clock and the signed-in administrator. Refused
// (VehicleNotAvailable) over another booking of the car or its open contract. id, when given,
// receives the new booking's key.
ActionResult bookReservation(clsCurrentDb& db, const ReservationValues& booking, qint64* id = nullptr);
// Writes the editor's columns back to a booking still "预约".
ActionResult saveReservation(clsCurrentDb& db, qint64 id, const ReservationValues& booking);
// A booking still "预约" becomes "已取消" / "未到"; the row stays.
ActionResult cancelReservation(clsCurrentDb& db, qint64 id);
ActionResult markNoShow(clsCurrentDb& db, qint64 id);
// Rents the car out under the contract (as rentOut does) and sets the booking "已取车" with the
// new contract's key, in one transaction: a refused contract leaves the booking "预约".
ActionResult pickUpReservation(clsCurrentDb& db, qint64 id, const ContractValues& contract);
// The same, the contract taking the time-stamp number of that moment, or the next free one,
// which contract.number then holds.
ActionResult pickUpReservation(clsCurrentDb& db, qint64 id, ContractValues& contract, const QDateTime& numberedAt);

// What to tell the operator when a contract of the customer for this car and period would go
// out over another customer's booking "预约" (naming the booking and its customer); empty when
// none is in the way. Throws DbError.
QString reservationInTheWay(clsCurrentDb& db, const QString& plate, const QString& customer, const QDateTime& start,
                            const QDateTime& end);

} // namespace rental
