#include "rental/core/branch_checks.h"

#include "common/amounts.h"
#include "common/utilities.h"
#include "data/branch_table.h"
#include "data/session.h"

namespace rental {

ActionResult branchOfAction(clsCurrentDb& db, const std::optional<qint64>& given, qint64& branch)
{
    if (given) {
        if (branchNameOf(db, *given).isEmpty())
            return failure(ActionError::NoBranch, QStringLiteral("没有这个网点!"));
        branch = *given;
        return {};
    }
    const std::optional<qint64> here = workstationBranchId(db);
    if (!here)
        return failure(ActionError::NoBranch, workstationBranchProblem(db));
    branch = *here;
    return {};
}

std::optional<TransferUnderWay> transferOfCar(clsCurrentDb& db, const QString& plate)
{
    const RecordSet rs = db.OpenRecordset(
        QStringLiteral(
            "select t.\"ID\", t.\"调出网点ID\", t.\"调入网点ID\", t.\"到达时间\" from \"调车记录\" t join "
            "\"车辆信息\" w on w.\"ID\" = t.\"车辆ID\" where w.\"车牌号码\" = ? and t.\"调车状态\" = ? limit 1"),
        {plate.trimmed(), branches::inTransit});
    if (rs.RecordCount() == 0)
        return std::nullopt;
    TransferUnderWay t;
    t.id = static_cast<qint64>(rs.number(0, 0));
    t.from = static_cast<qint64>(rs.number(0, 1));
    t.to = static_cast<qint64>(rs.number(0, 2));
    if (!rs.isNull(0, 3))
        t.expected = rs.dateTime(0, 3);
    return t;
}

ActionResult carAtBranch(clsCurrentDb& db, const QString& plate, qint64 branch)
{
    if (const std::optional<TransferUnderWay> moving = transferOfCar(db, plate))
        return failure(ActionError::InTransit,
                       QStringLiteral("该车正在从 %1 调往 %2 的途中%3, 不能出租!")
                           .arg(branchNameOf(db, moving->from), branchNameOf(db, moving->to),
                                moving->expected.isValid()
                                    ? QStringLiteral(" (预计 %1 到达)").arg(formatDateTime(moving->expected))
                                    : QString()));
    const std::optional<qint64> at = currentBranchOfPlate(db, plate);
    if (at && *at == branch)
        return {};
    return failure(ActionError::WrongBranch,
                   QStringLiteral("该车现在在 %1, 不在 %2, 不能在此出租!")
                       .arg(at ? branchNameOf(db, *at) : QStringLiteral("(未登记网点)"), branchNameOf(db, branch)));
}

ActionResult rentOutPlaces(clsCurrentDb& db, const ContractValues& c, RentOutPlaces& places)
{
    if (ActionResult here = branchOfAction(db, c.pickupBranch, places.pickup); !here.ok())
        return here;
    if (ActionResult there = carAtBranch(db, c.plate, places.pickup); !there.ok())
        return there;
    places.agreedReturn = c.returnBranch.value_or(places.pickup);
    if (branchNameOf(db, places.agreedReturn).isEmpty())
        return failure(ActionError::NoBranch, QStringLiteral("没有这个还车网点!"));
    const std::optional<double> fee = oneWayFeeOf(db, places.pickup, places.agreedReturn);
    if (!fee)
        return failure(ActionError::NoBranch,
                       QStringLiteral("没有设定从 %1 到 %2 的异地还车费, 不能约定在 %2 还车!")
                           .arg(branchNameOf(db, places.pickup), branchNameOf(db, places.agreedReturn)));
    places.fee = *fee;
    return {};
}

ActionResult returnCharge(clsCurrentDb& db, qint64 contractId, const SettlementValues& s,
                          std::optional<OneWayCharge>& charge)
{
    qint64 back = 0;
    if (ActionResult here = branchOfAction(db, s.returnBranch, back); !here.ok())
        return here;
    charge = oneWayCharge(db, contractId, back);
    if (!charge)
        return failure(ActionError::ContractNotFound, QStringLiteral("该合同已不存在!"));
    if (compareAmounts(charge->fee, s.oneWayFee) != 0)
        return failure(ActionError::FeeChanged,
                       QStringLiteral("在 %1 还车的异地还车费为 %2 元, 与结算中的 %3 元不符, 请重新结算!")
                           .arg(branchNameOf(db, back), plainNumber(charge->fee), plainNumber(s.oneWayFee)));
    return {};
}

void keepReturnPlaces(const OneWayCharge& charge, ContractTerms& terms)
{
    if (terms.pickupBranch.isNull())
        terms.pickupBranch = charge.pickup;
    if (terms.agreedReturnBranch.isNull())
        terms.agreedReturnBranch = charge.agreedReturn;
    terms.actualReturnBranch = charge.actualReturn;
    terms.oneWayFee = charge.fee;
}

} // namespace rental
