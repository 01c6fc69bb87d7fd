#pragma once
// Storing contracts: renting a vehicle out, changing or deleting an open contract, settling a
// return. Each action is one transaction on the session it is given, and either stores all of
// its changes or none. A vehicle is on at most one open contract: it is rented out only while
// it is still "正常", and a contract is settled only while it is still "出租", whatever other
// workstations did in the meantime. No action shows anything: the result says what happened.
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class clsCurrentDb;

namespace rental {

// The columns the contract editor sets.
struct ContractValues
{
    QString number;          // 合同编号
    QString plate;           // 车牌ID
    QString customer;        // 客户ID
    QString mode;            // 租赁模式
    QDateTime start;         // 租车时间
    QDateTime plannedReturn; // 还车时间
    QString papers;          // 证件是否齐全
    double rent = 0;         // 租车费用
    double received = 0;     // 实收押金费用
    // Stored by rentOut only: the columns a new contract takes over from the contract it was
    // made from. Invalid values leave the note and the return date empty and the charges 0.
    QVariant note;          // 备注
    QVariant overtimeHours; // 超时时间
    QVariant fine;          // 罚单
    QVariant returnDate;    // 归还日期
    QVariant fuel;          // 加油费
    QVariant other;         // 其它费用
    QVariant repair;        // 维修费用
    // The car as it goes out (kept with the terms, 合同条款); nothing: not taken.
    std::optional<double> mileageOut; // 出车里程, km
    std::optional<int> fuelOut;       // 出车油量, eighths
    // The chain (kept with the terms): where the car goes out, nothing for the workstation's
    // branch; where it is to come back, nothing for the same branch. Read by rentOut only.
    std::optional<qint64> pickupBranch;
    std::optional<qint64> returnBranch;
};

// The columns a settlement writes. 合同编号, 车牌ID, 租车费用 and 实收押金费用 keep their stored values.
struct SettlementValues
{
    double actualFee = 0;     // 实际租车费用
    QString customer;         // 客户ID
    QString mode;             // 租赁模式
    QDateTime start;          // 租车时间
    QDateTime plannedReturn;  // 还车时间
    QString papers;           // 证件是否齐全
    QDateTime returnDate;     // 归还日期
    double fuel = 0;          // 加油费
    double fine = 0;          // 罚单
    double repair = 0;        // 维修费用
    double overtimeHours = 0; // 超时时间
    double other = 0;         // 其它费用
    QString note;             // 备注
    // How the settlement priced it, kept with the contract's terms so that a receipt never
    // needs the master data again.
    double units = 0;        // days, calendar weeks or calendar months charged
    double weekendDays = 0;  // "日租": days at the weekend rate
    double undiscounted = 0; // 原金额
    double rent = 0;         // the rent over the actual period, discounted
    double overtimeRate = 0; // per hour
    double overtimeFee = 0;
    // The car as it comes back (合同条款); the return mileage also becomes the vehicle's own.
    std::optional<double> mileageIn; // 还车里程, km
    std::optional<int> fuelIn;       // 还车油量, eighths
    // The chain: where the car came back (nothing: the workstation's branch), and the one-way
    // fee included in actualFee, which must be what oneWayCharge says for that branch.
    std::optional<qint64> returnBranch;
    double oneWayFee = 0;
};

enum class ActionError
{
    None,
    VehicleNotAvailable, // the vehicle is no longer "正常" (rented elsewhere, or in repair)
    VehicleUnknown,      // no vehicle has that plate
    NumberTaken,         // another contract already has this contract number
    ContractNotFound,    // the contract no longer exists
    ContractNotOpen,     // the contract is no longer "出租" (already settled)
    ContractChanged,     // another workstation changed the contract's vehicle meanwhile
    Database,            // the database refused a statement; message holds its reason
    NotFit,              // the customer may not drive, or the car may not go, until the planned return
    ConditionInvalid,    // a mileage or fuel figure that cannot be (a return mileage below the rent-out's)
    VehicleInRepair,     // a booking of a car "维修": made only once the operator has said so
    PeriodPast,          // a booking that would start in the past
    NoBranch,            // the workstation has no branch (or one the database does not have)
    WrongBranch,         // the car is not at the branch (or will not be there for a booking)
    InTransit,           // the car is on its way to another branch
    FeeChanged,          // the one-way fee differs from the one the settlement was computed with
};

struct ActionResult
{
    ActionError error = ActionError::None;
    QString message; // what to tell the operator when the action failed
    bool ok() const { return error == ActionError::None; }
};

// A refused action and what to tell the operator.
ActionResult failure(ActionError error, const QString& message);
// Runs the action in one transaction; a refused step or a database error undoes all of it.
ActionResult inTransaction(clsCurrentDb& db, const std::function<ActionResult()>& action);
// The same for an action that can tell afterwards whether it is stored: when the connection
// broke while the server was committing it (a failover), stored() asks the server that takes
// writes now. Found, the action succeeded; not found, it is made once more in a new transaction.
// Never stored twice.
ActionResult inTransaction(clsCurrentDb& db, const std::function<ActionResult()>& action,
                           const std::function<bool()>& stored);

// What a contract window loaded: each column of its field table with the text it had then
// (trimmed, as the record set reads it). A save or a settlement given it refuses with
// ContractChanged when another workstation has changed any of those columns since, the ones the
// window writes back included; empty: no check.
using LoadedContract = QHash<QString, QString>;

// The vehicle becomes "使用中" (only if it is still "正常") and the contract is added in
// state "出租", with its terms taken from the master data as they stand (合同条款).
ActionResult rentOut(clsCurrentDb& db, const ContractValues& contract);

// The same under the first free contract number: the time-stamp text of `at`, or of the next
// second that no contract has yet (two contracts made in the same second). The number used is
// left in contract.number.
ActionResult rentOutNumbered(clsCurrentDb& db, ContractValues& contract, const QDateTime& at);

// The message that the contract has changed on another workstation since the window loaded
// these texts (see LoadedContract), naming the column; empty when it has not.
QString contractChangedMessage(clsCurrentDb& db, qint64 contractId, const LoadedContract& loaded);

// Writes the editor's columns back to an open contract. A changed vehicle must be "正常": it
// becomes "使用中" and the contract's former vehicle "正常". A changed vehicle or customer takes
// that part of the terms afresh, with the office's details and the clerk of the day.
ActionResult saveContract(clsCurrentDb& db, qint64 contractId, const ContractValues& contract,
                          const LoadedContract& loaded = {});

// Deletes the contract; the vehicle of an open contract becomes "正常" again.
ActionResult deleteContract(clsCurrentDb& db, qint64 contractId);

// Settles an open contract: state "归还" with the settlement's columns, its vehicle "正常", and
// the settlement's figures kept with the terms.
ActionResult settleContract(clsCurrentDb& db, qint64 contractId, const SettlementValues& settlement,
                            const LoadedContract& loaded = {});

} // namespace rental
