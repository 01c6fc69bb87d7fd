#pragma once
// The car's mileage (km) and fuel (eighths of a tank, 0-8) as it went out and came back, kept
// in the contract's kept terms (合同条款). Written inside the rent-out's and the settlement's own
// transaction, after their terms; each change logged under 合同条款 and the contract's key. The
// settlement also brings the vehicle's current mileage up to the return mileage.
#include "data/action_log.h"

#include <QString>
#include <optional>

class clsCurrentDb;

namespace rental {

struct ContractCondition
{
    std::optional<double> mileageOut; // 出车里程
    std::optional<int> fuelOut;       // 出车油量
    std::optional<double> mileageIn;  // 还车里程
    std::optional<int> fuelIn;        // 还车油量
    bool any() const { return mileageOut || fuelOut || mileageIn || fuelIn; }
    // Driven between rent-out and return; nothing unless both mileages are known.
    std::optional<double> distance() const
    {
        if (mileageOut && mileageIn)
            return *mileageIn - *mileageOut;
        return std::nullopt;
    }
};

// Nothing recorded reads as an empty condition. Throws DbError.
ContractCondition readContractCondition(clsCurrentDb& db, qint64 contractId);

// Why the figures cannot be stored; empty when they can.
QString conditionProblem(const ContractCondition& condition);

// At rent-out: stores the figures taken (none: nothing stored, nothing logged) into the
// contract's kept terms, which must be written already. Throws DbError.
void recordRentOutCondition(clsCurrentDb& db, qint64 contractId, const ContractCondition& out);
// At settlement: stores the return figures beside the rent-out's, and the vehicle's current
// mileage. Throws DbError (the database refuses a return mileage below the rent-out's).
void recordReturnCondition(clsCurrentDb& db, qint64 contractId, const QString& plate, const ContractCondition& in);

// A contract's delete takes its kept terms with it (the database does): the figures read
// before the delete, and logged after it when any were recorded. Throw DbError.
struct ConditionDeletion
{
    std::optional<qint64> id; // the contract's, when it had figures recorded
    RowTexts before;
};
ConditionDeletion readConditionForDeletion(clsCurrentDb& db, qint64 contractId);
void logConditionDeleted(clsCurrentDb& db, const ConditionDeletion& deletion);

} // namespace rental
