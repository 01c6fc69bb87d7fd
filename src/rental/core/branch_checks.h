#pragma once
// Where an action of the chain takes place, and the operator's message when a car is not there:
// the database refuses the same, these readings name the branches.
#include "data/contract_terms_table.h"
#include "rental/core/contract_actions.h"
#include "rental/core/one_way_fee.h"

#include <optional>

class clsCurrentDb;

namespace rental {

// The branch given, or the workstation's; refused (NoBranch) when neither names one the database
// has. Throws DbError.
ActionResult branchOfAction(clsCurrentDb& db, const std::optional<qint64>& given, qint64& branch);
// Whether the car with that plate can go out at the branch now: refused (InTransit) while it is on
// its way, (WrongBranch) when it is elsewhere, naming where. Throws DbError.
ActionResult carAtBranch(clsCurrentDb& db, const QString& plate, qint64 branch);
// The transfer of the car under way: its destination's name and when it is expected (invalid:
// not said); nothing when none is. Throws DbError.
struct TransferUnderWay
{
    qint64 id = 0;
    qint64 from = 0, to = 0;
    QDateTime expected;
};
std::optional<TransferUnderWay> transferOfCar(clsCurrentDb& db, const QString& plate);

// Where a rent-out takes place: the pick-up branch (the contract's, else the workstation's),
// where the car must be now, the agreed return (the same unless the contract says) and the fee
// of that pair, which the fee table must have. Throws DbError.
struct RentOutPlaces
{
    qint64 pickup = 0, agreedReturn = 0;
    double fee = 0;
};
ActionResult rentOutPlaces(clsCurrentDb& db, const ContractValues& contract, RentOutPlaces& places);
// The one-way charge of the settlement's return branch (else the workstation's), refused
// (FeeChanged) when the settlement counted another fee. Throws DbError.
ActionResult returnCharge(clsCurrentDb& db, qint64 contractId, const SettlementValues& settlement,
                          std::optional<OneWayCharge>& charge);
// The branches and fee of the return into the terms; a contract kept without branches went out
// at the charge's pick-up branch and was to come back at its agreed one.
void keepReturnPlaces(const OneWayCharge& charge, ContractTerms& terms);

} // namespace rental
