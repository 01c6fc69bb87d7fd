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
    // The operator has been told the car is "维修" and books it all the same.
    bool repairAccepted = false;
    // The chain: where the car is to be picked up (nothing: the workstation's branch), and where
    // it is to come back (nothing: the same).
    std::optional<qint64> pickupBranch;
    std::optional<qint64> returnBranch;
};

// What becomes of a booking's advance when it is cancelled or its customer does not come.
inline const QString kAdvanceReturned = QStringLiteral("退还");
inline const QString kAdvanceKept = QStringLiteral("没收");
struct AdvanceFate
{
    QString word;      // kAdvanceReturned or kAdvanceKept
    double amount = 0; // how much of the advance, 0 up to the whole of it
};

// How far back a booking may start: the minutes a clerk takes to type it in.
constexpr int kPastBookingMinutes = 10;

// The words of the action log's action column for bookings.
inline const QString kLogCancelled = QStringLiteral("取消预约");
inline const QString kLogNoShow = QStringLiteral("未到");
inline const QString kLogPickedUp = QStringLiteral("取车");

// A new booking "预约", stamped with the clock and the signed-in administrator. Refused
// (VehicleNotAvailable) over another booking of the car or its open contract, or while the car
// is late (naming the contract and since when); refused (PeriodPast) when it starts more than
// kPastBookingMinutes ago; refused (VehicleInRepair) for a car "维修" unless repairAccepted.
// id, when given, receives the new booking's key.
ActionResult bookReservation(clsCurrentDb& db, const ReservationValues& booking, qint64* id = nullptr);
// Writes the editor's columns back to a booking still "预约" (the same checks; a pickup time
// left as it was is not refused for having passed).
ActionResult saveReservation(clsCurrentDb& db, qint64 id, const ReservationValues& booking);
// A booking still "预约" becomes "已取消" / "未到"; the row stays. A booking with an advance
// needs its fate (refused without one, or with more than was paid): the word, the amount, the
// clerk and the moment are kept with the booking (定金处理, 定金处理金额, 定金处理人, 定金处理时间).
ActionResult cancelReservation(clsCurrentDb& db, qint64 id, const std::optional<AdvanceFate>& fate = std::nullopt);
ActionResult markNoShow(clsCurrentDb& db, qint64 id, const std::optional<AdvanceFate>& fate = std::nullopt);
// Rents the car out under the contract (as rentOut does) and sets the booking "已取车" with the
// new contract's key, in one transaction: a refused contract leaves the booking "预约". The
// contract starts when the car is handed over: contract.start is the moment it is stored (the
// clock's), whatever the booking said; the planned return is the caller's. It goes out at the
// booking's pick-up branch and is to come back at its return branch, unless contract says.
ActionResult pickUpReservation(clsCurrentDb& db, qint64 id, const ContractValues& contract);
// The same, the contract taking the time-stamp number of that moment, or the next free one,
// which contract.number then holds; contract.start becomes numberedAt.
ActionResult pickUpReservation(clsCurrentDb& db, qint64 id, ContractValues& contract, const QDateTime& numberedAt);

// A booking as the counter names it in a question: number, car, customer, period and advance.
struct ReservationSummary
{
    QString number, plate, customer;
    QDateTime pickup, plannedReturn;
    double advance = 0;
    QString state;
};
// Nothing when the booking no longer exists. Throws DbError.
std::optional<ReservationSummary> readReservationSummary(clsCurrentDb& db, qint64 id);

// Why a booking of the car could not start now: its open contract is late (naming it and the
// planned return it passed); empty when it is not. Uses the database's clock. Throws DbError.
QString lateContractOfCar(clsCurrentDb& db, const QString& plate);

// What to tell the operator when a contract of the customer for this car and period would go
// out over another customer's booking "预约" (naming the booking and its customer); empty when
// none is in the way. Throws DbError.
QString reservationInTheWay(clsCurrentDb& db, const QString& plate, const QString& customer, const QDateTime& start,
                            const QDateTime& end);

} // namespace rental
