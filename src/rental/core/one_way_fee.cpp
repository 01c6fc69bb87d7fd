#include "rental/core/one_way_fee.h"

#include "common/utilities.h"
#include "data/action_log.h"
#include "data/branch_table.h"
#include "data/contract_terms_table.h"
#include "data/session.h"

namespace rental {

namespace {

std::optional<qint64> idOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return static_cast<qint64>(v.toDouble());
}

} // namespace

std::optional<double> oneWayFeeOf(clsCurrentDb& db, qint64 pickup, qint64 returnBranch)
{
    if (pickup == returnBranch)
        return 0.0;
    const RecordSet rs = db.OpenRecordset(
        QStringLiteral("select \"费用\" from \"异地还车费\" where \"取车网点ID\" = ? and \"还车网点ID\" = ?"),
        {pickup, returnBranch});
    if (rs.RecordCount() == 0 || rs.isNull(0, 0))
        return std::nullopt;
    return rs.number(0, 0);
}

ActionResult setOneWayFee(clsCurrentDb& db, qint64 pickup, qint64 returnBranch, double fee)
{
    if (pickup == returnBranch)
        return failure(ActionError::Database, QStringLiteral("取车网点和还车网点相同, 没有异地还车费!"));
    if (!(fee >= 0))
        return failure(ActionError::Database, QStringLiteral("异地还车费不能小于 0!"));
    return inTransaction(db, [&]() -> ActionResult {
        const RecordSet rs = db.OpenRecordset(
            QStringLiteral("select \"ID\" from \"异地还车费\" where \"取车网点ID\" = ? and \"还车网点ID\" = ?"),
            {pickup, returnBranch});
        if (rs.RecordCount() > 0) {
            const auto id = static_cast<qint64>(rs.number(0, 0));
            const RowTexts before = readRowTexts(db, branches::fees, id);
            db.ExeSql(QStringLiteral("update \"异地还车费\" set \"费用\" = ? where \"ID\" = ?"), {fee, id});
            logRecordChange(db, branches::fees, id, actionlog::saved, before, readRowTexts(db, branches::fees, id));
            return {};
        }
        const RecordSet added =
            db.OpenRecordset(QStringLiteral("insert into \"异地还车费\" (\"取车网点ID\", "
                                            "\"还车网点ID\", \"费用\") values (?, ?, ?) returning \"ID\""),
                             {pickup, returnBranch, fee});
        const auto id = static_cast<qint64>(added.number(0, 0));
        logRecordChange(db, branches::fees, id, actionlog::added, {}, readRowTexts(db, branches::fees, id));
        return {};
    });
}

std::optional<OneWayCharge> oneWayCharge(clsCurrentDb& db, qint64 contractId, const std::optional<qint64>& returnBranch)
{
    if (db.OpenRecordset(QStringLiteral("select 1 from \"汽车租赁信息\" where \"ID\" = ?"), {contractId})
            .RecordCount() == 0)
        return std::nullopt;
    const std::optional<qint64> actual = returnBranch ? returnBranch : workstationBranchId(db);
    const std::optional<qint64> first = firstBranchId(db);
    if (!actual || !first)
        return std::nullopt;
    const std::optional<ContractTerms> terms = readContractTerms(db, contractId);
    OneWayCharge c;
    c.pickup = terms ? idOf(terms->pickupBranch).value_or(*first) : *first;
    c.agreedReturn = terms ? idOf(terms->agreedReturnBranch).value_or(c.pickup) : c.pickup;
    c.actualReturn = *actual;
    if (c.actualReturn == c.pickup)
        return c;
    const QString pair = QStringLiteral("%1 → %2").arg(branchNameOf(db, c.pickup), branchNameOf(db, c.actualReturn));
    if (c.actualReturn == c.agreedReturn && terms && terms->oneWayFee.isValid() && !terms->oneWayFee.isNull()) {
        c.fee = terms->oneWayFee.toDouble();
        c.line = QStringLiteral("异地还车费 (%1, 签约约定) %2").arg(pair, plainNumber(c.fee));
        return c;
    }
    const std::optional<double> fee = oneWayFeeOf(db, c.pickup, c.actualReturn);
    c.priced = fee.has_value();
    c.fee = fee.value_or(0);
    const QString where = c.actualReturn == c.agreedReturn
                              ? QString()
                              : QStringLiteral("在约定网点 %1 以外的 %2 还车, ")
                                    .arg(branchNameOf(db, c.agreedReturn), branchNameOf(db, c.actualReturn));
    c.line = c.priced ? QStringLiteral("%1异地还车费 (%2, 按费用表) %3").arg(where, pair, plainNumber(c.fee))
                      : QStringLiteral("%1异地还车费 (%2) 费用表中未设定, 按 0 计").arg(where, pair);
    return c;
}

} // namespace rental
