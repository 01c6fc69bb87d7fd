#include "rental/core/transfer_moves.h"

#include "common/utilities.h"
#include "data/action_log.h"
#include "data/session.h"

namespace rental {

namespace {

const QString kTransfers = QStringLiteral("调车记录");
const QString kInTransit = QStringLiteral("在途");

// The transfer's state, or nothing when there is no such transfer.
std::optional<QString> stateOf(clsCurrentDb& db, qint64 transferId)
{
    const RecordSet rs =
        db.OpenRecordset(QStringLiteral("select \"调车状态\" from \"调车记录\" where \"ID\"=?"), {transferId});
    if (rs.RecordCount() == 0)
        return std::nullopt;
    return rs.text(0, 0).trimmed();
}

ActionResult endTransfer(clsCurrentDb& db, qint64 transferId, const QString& state, const QVariant& arrivedAt)
{
    return inTransaction(db, [&] {
        const std::optional<QString> now = stateOf(db, transferId);
        if (!now)
            return failure(ActionError::ContractNotFound, QStringLiteral("该调车记录已不存在!"));
        if (*now != kInTransit)
            return failure(ActionError::ContractNotOpen, QStringLiteral("该车已不在调车途中 (%1)!").arg(*now));
        const RowTexts before = readRowTexts(db, kTransfers, transferId);
        if (arrivedAt.isValid())
            db.ExeSql(QStringLiteral("update \"调车记录\" set \"调车状态\"=?, \"到达时间\"=? where \"ID\"=?"),
                      {state, arrivedAt, transferId});
        else
            db.ExeSql(QStringLiteral("update \"调车记录\" set \"调车状态\"=? where \"ID\"=?"), {state, transferId});
        logRecordChange(db, kTransfers, transferId, state, before, readRowTexts(db, kTransfers, transferId));
        return ActionResult{};
    });
}

} // namespace

ActionResult sendCar(clsCurrentDb& db, const QString& plate, qint64 from, qint64 to, const QDateTime& arrival,
                     const QDateTime& now)
{
    if (from == to)
        return failure(ActionError::Database, QStringLiteral("调入网点不能是本网点!"));
    if (arrival.isValid() && arrival < now)
        return failure(ActionError::PeriodPast, QStringLiteral("预计到达时间不能早于现在!"));
    return inTransaction(db, [&] {
        const RecordSet car = db.OpenRecordset(
            QStringLiteral("select \"ID\" from \"车辆信息\" where \"车牌号码\"=? order by \"ID\" limit 1"), {plate});
        if (car.RecordCount() == 0)
            return failure(ActionError::VehicleUnknown, QStringLiteral("没有这辆车!"));
        const qint64 vehicle = qint64(car.number(0, 0));
        db.ExeSql(QStringLiteral("insert into \"调车记录\" (\"车辆ID\",\"调出网点ID\",\"调入网点ID\",\"出发时间\","
                                 "\"到达时间\",\"调车状态\",\"经办人\") values (?,?,?,?,?,?,?)"),
                  {vehicle, from, to, now, arrival.isValid() ? QVariant(arrival) : QVariant(), kInTransit, gUserName});
        const RecordSet made = db.OpenRecordset(
            QStringLiteral("select max(\"ID\") from \"调车记录\" where \"车辆ID\"=? and \"调车状态\"=?"),
            {vehicle, kInTransit});
        const qint64 id = qint64(made.number(0, 0));
        logRecordChange(db, kTransfers, id, QStringLiteral("调出"), {}, readRowTexts(db, kTransfers, id));
        return ActionResult{};
    });
}

ActionResult receiveCar(clsCurrentDb& db, qint64 transferId, const QDateTime& now)
{
    return endTransfer(db, transferId, QStringLiteral("已到达"), now);
}

ActionResult callOffTransfer(clsCurrentDb& db, qint64 transferId)
{
    return endTransfer(db, transferId, QStringLiteral("已取消"), QVariant());
}

} // namespace rental
