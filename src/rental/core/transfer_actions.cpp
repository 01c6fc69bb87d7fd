#include "rental/core/transfer_actions.h"

#include "common/utilities.h"
#include "data/action_log.h"
#include "data/branch_table.h"
#include "data/session.h"

namespace rental {

namespace {

QVariant orNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// A transfer still 在途 goes to `state`, logged under `logAction`.
ActionResult endTransfer(clsCurrentDb& db, qint64 id, const QString& state, const QString& logAction,
                         const QVariant& arrival)
{
    return inTransaction(db, [&]() -> ActionResult {
        const RecordSet rs = db.OpenRecordset(
            QStringLiteral("select \"调车状态\", \"出发时间\" from \"调车记录\" where \"ID\" = ?"), {id});
        if (rs.RecordCount() == 0)
            return failure(ActionError::ContractNotFound, QStringLiteral("该调车记录已不存在!"));
        if (rs.text(0, 0) != branches::inTransit)
            return failure(ActionError::ContractNotOpen,
                           QStringLiteral("该调车记录已经%1, 不能再改!").arg(rs.text(0, 0)));
        if (arrival.isValid() && arrival.toDateTime() < rs.dateTime(0, 1))
            return failure(ActionError::Database, QStringLiteral("到达时间不能早于出发时间!"));
        const RowTexts before = readRowTexts(db, branches::transfers, id);
        const int changed =
            arrival.isValid()
                ? db.ExeSql(
                      QStringLiteral("update \"调车记录\" set \"调车状态\" = ?, \"到达时间\" = ? where \"ID\" = ? "
                                     "and \"调车状态\" = ?"),
                      {state, arrival, id, branches::inTransit})
                : db.ExeSql(
                      QStringLiteral("update \"调车记录\" set \"调车状态\" = ? where \"ID\" = ? and \"调车状态\" = ?"),
                      {state, id, branches::inTransit});
        if (changed == 0)
            return failure(ActionError::ContractChanged, QStringLiteral("该调车记录刚刚已在别处修改!"));
        logRecordChange(db, branches::transfers, id, logAction, before, readRowTexts(db, branches::transfers, id));
        return {};
    });
}

} // namespace

ActionResult transferOut(clsCurrentDb& db, const TransferValues& t, qint64* id)
{
    return inTransaction(db, [&]() -> ActionResult {
        const RecordSet car =
            db.OpenRecordset(QStringLiteral("select \"车牌号码\" from \"车辆信息\" where \"ID\" = ?"), {t.vehicleId});
        if (car.RecordCount() == 0)
            return failure(ActionError::VehicleUnknown, QStringLiteral("没有这辆车!"));
        const std::optional<qint64> from = t.from ? t.from : currentBranchOfVehicle(db, t.vehicleId);
        if (!from)
            return failure(ActionError::WrongBranch, QStringLiteral("该车没有登记所在网点!"));
        if (branchNameOf(db, t.to).isEmpty() || branchNameOf(db, *from).isEmpty())
            return failure(ActionError::NoBranch, QStringLiteral("没有这个网点!"));
        if (*from == t.to)
            return failure(ActionError::WrongBranch, QStringLiteral("调出网点和调入网点相同!"));
        const QDateTime departure = t.departure.isValid() ? t.departure : currentDateTime();
        if (t.expectedArrival.isValid() && t.expectedArrival < departure)
            return failure(ActionError::Database, QStringLiteral("预计到达时间不能早于出发时间!"));
        // The database refuses the rest (the car out, elsewhere, on its way or booked here).
        const RecordSet added = db.OpenRecordset(
            QStringLiteral("insert into \"调车记录\" (\"车辆ID\", \"调出网点ID\", \"调入网点ID\", \"出发时间\", "
                           "\"到达时间\", \"调车状态\", \"经办人\") values (?, ?, ?, ?, ?, ?, ?) returning \"ID\""),
            {t.vehicleId, *from, t.to, departure,
             t.expectedArrival.isValid() ? QVariant(t.expectedArrival) : QVariant(), branches::inTransit,
             orNull(gUserName)});
        const auto key = static_cast<qint64>(added.number(0, 0));
        logRecordChange(db, branches::transfers, key, kLogTransferOut, {}, readRowTexts(db, branches::transfers, key));
        if (id)
            *id = key;
        return {};
    });
}

ActionResult transferArrive(clsCurrentDb& db, qint64 transferId, const QDateTime& at)
{
    return endTransfer(db, transferId, branches::arrived, kLogTransferArrived, at.isValid() ? at : currentDateTime());
}

ActionResult cancelTransfer(clsCurrentDb& db, qint64 transferId)
{
    return endTransfer(db, transferId, branches::cancelled, kLogTransferCancelled, QVariant());
}

} // namespace rental
