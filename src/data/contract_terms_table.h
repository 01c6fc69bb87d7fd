#pragma once
// What the customer signed: one row per contract beside "汽车租赁信息", keyed by the contract's
// ID, holding the vehicle's rates, the customer's particulars and discount, the office's details
// and terms and the clerk as they stood when the contract was rented out (or saved with another
// vehicle or customer), and, once it is settled, the figures the settlement computed. The
// settlement prices at these terms and every reprint reads them, so a later change of the master
// data reaches neither. Deleting a contract deletes its terms (held by the database).
#include "data/engine.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

class clsCurrentDb;

namespace terms {
inline const QString table = QStringLiteral("合同条款");
// Where a row's details came from: the contract's own rent-out, or the master data of the day
// the database was upgraded (a contract made by an older program).
inline const QString signedSource = QStringLiteral("签约");
inline const QString upgradeSource = QStringLiteral("升级补录");
} // namespace terms

struct ContractTerms
{
    qint64 contractId = 0;
    QDateTime takenAt; // 条款时间: when the customer signed
    QString source;    // terms::signedSource or terms::upgradeSource
    QString clerk;     // 经办人: who was signed in

    // The vehicle. A rate the vehicle has no value for stays an invalid QVariant.
    QString plate, vehicleName, vehicleType, colour;
    QVariant deposit, dailyRate, weekendRate, weeklyRate, monthlyRate, overtimeRate;

    // The customer; customerText is the contract's 客户ID the particulars were taken for.
    QString customerText, customerName, idCard, phone, address, memberType;
    QVariant discountRate;

    // The office.
    QString officeName, officeAddress, officePhone, officeTerms;

    // Stored at "确定还车": the rent over the actual period and how it was worked out.
    QDateTime settledAt;
    QString settledBy; // the clerk who took the vehicle back
    QVariant units, weekendDays, undiscounted, settledRent, settledOvertimeRate, settledOvertimeFee;

    // The paper as signed: the agreement's mode, dates and 计算方法 (empty for a contract older
    // than that: the contract row's then), and the licence and the car's papers of the day of
    // signing and of the day of settlement. papersAt: when they were taken; invalid when they
    // were not (an older contract, not yet settled).
    struct Papers
    {
        QDateTime papersAt;
        QString licenceNumber;
        QDate licenceExpiry, insuranceExpiry, inspectionExpiry; // null: not recorded
    };
    QString signedMode;
    QDateTime signedStart, signedPlannedReturn;
    QString signedWorking;
    Papers signedPapers, settledPapers;

    // The chain: the branch the car went out at, the one agreed for its return, the one it came
    // back at (once settled) and the one-way fee charged for it; null when not recorded.
    QVariant pickupBranch, agreedReturnBranch, actualReturnBranch, oneWayFee;

    bool settled() const { return settledAt.isValid(); }
};

// The customer's key in a contract's 客户ID ("name card-number #key"); nothing when there is none.
std::optional<qint64> customerKeyOf(const QString& customerText);

// The vehicle's, the customer's and the office's details as they stand now in the master data,
// with the signed-in clerk and the program's clock. Throws DbError.
ContractTerms currentTerms(clsCurrentDb& db, const QString& plate, const QString& customerText);
// The same, only the vehicle's (or the customer's) part, into terms.
void takeVehicleTerms(clsCurrentDb& db, const QString& plate, ContractTerms& into);
void takeCustomerTerms(clsCurrentDb& db, const QString& customerText, ContractTerms& into);

// The licence of the contract's customer and the papers of the car (the vehicle that has the
// plate now) as they stand in the master data, taken now. Throws DbError.
ContractTerms::Papers currentPapers(clsCurrentDb& db, const QString& plate, const QString& customerText);

// The vehicle's (the customer's) part of one row into another.
void copyVehicleTerms(const ContractTerms& from, ContractTerms& into);
void copyCustomerTerms(const ContractTerms& from, ContractTerms& into);
// The branches and the one-way fee of one row into another.
void copyBranchTerms(const ContractTerms& from, ContractTerms& into);

// The contract's row, nothing when it has none. Throws DbError.
std::optional<ContractTerms> readContractTerms(clsCurrentDb& db, qint64 contractId);
// Stores the row: the contract's row is updated if it has one (its mileage and fuel, which
// ContractTerms does not hold, stay as they are), else added. Throws DbError.
void writeContractTerms(clsCurrentDb& db, const ContractTerms& terms);

// A row from today's master data for every open contract that has none (upgrading a database of
// an older program: no clerk, and marked as today's details). Returns the number of rows made.
// Throws DbError.
int fillTermsOfOpenContracts(clsCurrentDb& db, const QString& source = terms::upgradeSource);
