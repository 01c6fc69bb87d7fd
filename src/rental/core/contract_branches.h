#pragma once
// A contract's branches as its terms keep them: where the car was picked up, where it was to
// come back, where it came back, and the one-way fee charged for that.
#include <QtGlobal>

class clsCurrentDb;

namespace rental {

struct ContractBranches
{
    qint64 pickup = 0, agreedReturn = 0, actualReturn = 0; // 0: not recorded
    double oneWayFee = 0;
};

// Nothing recorded (all 0) for a contract without terms. Throws DbError.
ContractBranches readContractBranches(clsCurrentDb& db, qint64 contractId);

} // namespace rental
