#include "rental/core/contract_clerk.h"

#include "data/action_log.h"

namespace rental {

SqlPart contractClerk(const QString& contractKey, const QString& action)
{
    return {QStringLiteral("(SELECT l.\"管理员\" FROM \"操作日志\" l WHERE l.\"记录ID\" = %1 AND l.\"表名\" = ? "
                           "AND l.\"操作\" = ? ORDER BY l.\"ID\" LIMIT 1)")
                .arg(contractKey),
            {QStringLiteral("汽车租赁信息"), action}};
}

} // namespace rental
