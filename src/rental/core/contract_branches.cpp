#include "rental/core/contract_branches.h"

#include "data/session.h"

namespace rental {

ContractBranches readContractBranches(clsCurrentDb& db, qint64 contractId)
{
    const RecordSet rs = db.OpenRecordset(
        QStringLiteral("select \"取车网点ID\",\"还车网点ID\",\"实际还车网点ID\",\"异地还车费\" from \"合同条款\" "
                       "where \"合同ID\"=?"),
        {contractId});
    ContractBranches b;
    if (rs.RecordCount() == 0)
        return b;
    const auto key = [&](int c) { return rs.isNull(0, c) ? qint64(0) : qint64(rs.number(0, c)); };
    b.pickup = key(0);
    b.agreedReturn = key(1);
    b.actualReturn = key(2);
    b.oneWayFee = rs.isNull(0, 3) ? 0.0 : rs.number(0, 3);
    return b;
}

} // namespace rental
