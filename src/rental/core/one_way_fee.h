#pragma once
// The one-way fee: what a car picked up at one branch and returned at another costs on top of
// the rent (异地还车费). The fee of the agreed pair is fixed when the contract is signed and kept
// with its terms; a return at a branch other than the agreed one is priced by the fee table as
// it stands at the return.
#include "rental/core/contract_actions.h"

#include <QString>
#include <optional>

class clsCurrentDb;

namespace rental {

// The fee table's fee from one branch to another: 0 for the same branch, nothing when the table
// has no row for the pair. Throws DbError.
std::optional<double> oneWayFeeOf(clsCurrentDb& db, qint64 pickup, qint64 returnBranch);

// Sets the fee of the pair (adds the row or changes it), in one transaction, logged.
ActionResult setOneWayFee(clsCurrentDb& db, qint64 pickup, qint64 returnBranch, double fee);

// What a contract's return at a branch adds to its settlement.
struct OneWayCharge
{
    double fee = 0;
    qint64 pickup = 0, agreedReturn = 0, actualReturn = 0;
    // Whether the fee table had a row for the pair (a return elsewhere without one costs 0).
    bool priced = true;
    // The settlement's line naming the branches and the fee; empty for a return where the car
    // went out.
    QString line;
};

// The charge for returning the contract's car at returnBranch (nothing: the workstation's):
// none at the pick-up branch; the fee kept with the terms at the agreed branch; the fee table's
// for the pair elsewhere. A contract without branches in its terms went out at the first
// branch and was to come back there. Throws DbError; nothing when the contract does not exist
// or no branch can be found for the workstation.
std::optional<OneWayCharge> oneWayCharge(clsCurrentDb& db, qint64 contractId,
                                         const std::optional<qint64>& returnBranch = std::nullopt);

} // namespace rental
