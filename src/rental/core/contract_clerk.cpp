#include "rental/core/contract_clerk.h"

#include "data/action_log.h"

namespace rental {

SqlPart contractClerk(const QString& contractKey, const QString& action)
{
    // The kept terms name who signed (经办人) and who took the car back (结算经办人); a contract
    // made before they were kept, or one they name nobody for, falls back to the log.
    const QString kept = action == actionlog::settled ? QStringLiteral("结算经办人") : QStringLiteral("经办人");
    return {QStringLiteral("COALESCE((SELECT NULLIF(t.\"%2\", '') FROM \"合同条款\" t WHERE t.\"合同ID\" = %1), "
                           "(SELECT l.\"管理员\" FROM \"操作日志\" l WHERE l.\"记录ID\" = %1 AND l.\"表名\" = ? "
                           "AND l.\"操作\" = ? ORDER BY l.\"ID\" LIMIT 1))")
                .arg(contractKey, kept),
            {QStringLiteral("汽车租赁信息"), action}};
}

} // namespace rental
