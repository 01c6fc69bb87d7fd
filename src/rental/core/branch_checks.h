#pragma once
// Where an action of the chain takes place, and the operator's message when a car is not there:
// the database refuses the same, these readings name the branches.
#include "rental/core/contract_actions.h"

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

} // namespace rental
