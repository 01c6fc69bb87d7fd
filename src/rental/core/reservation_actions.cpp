#include "rental/core/reservation_actions.h"

#include "common/amounts.h"
#include "common/utilities.h"
#include "data/action_log.h"
#include "data/branch_table.h"
#include "data/reservation_table.h"
#include "data/schema_names.h"
#include "data/session.h"
#include "rental/core/branch_checks.h"

#include <functional>

namespace rental {

namespace {

QVariant orNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The first other booking "预约" of the car overlapping [start, end), as the operator is told it.
QString bookingOverlapping(clsCurrentDb& db, const QString& plate, const QDateTime& start, const QDateTime& end,
                           qint64 exceptId)
{
    const RecordSet rs = db.OpenRecordset(
        QStringLiteral("select \"预约编号\",\"客户ID\" from \"预约信息\" where \"车牌ID\"=? and \"预约状态\"=? and "
                       "\"ID\"<>? and \"取车时间\"<? and ?<\"还车时间\" order by \"取车时间\" limit 1"),
        {plate, reservation::booked, exceptId, end, start});
    if (rs.RecordCount() == 0)
        return QString();
    return reservation::overlapMessage + QStringLiteral(" (预约编号 %1, 客户 %2)").arg(rs.text(0, 0), rs.text(0, 1));
}

QString contractOverlapping(clsCurrentDb& db, const QString& plate, const QDateTime& start, const QDateTime& end)
{
    const RecordSet rs = db.OpenRecordset(
        QStringLiteral("select \"合同编号\" from \"汽车租赁信息\" where \"车牌ID\"=? and \"合同状态\"=? and "
                       "\"租车时间\"<? and ?<\"还车时间\" limit 1"),
        {plate, QStringLiteral("出租"), end, start});
    if (rs.RecordCount() == 0)
        return QString();
    return reservation::contractOverlapMessage + QStringLiteral(" (合同编号 %1)").arg(rs.text(0, 0));
}

QString vehicleState(clsCurrentDb& db, const QString& plate)
{
    const RecordSet rs =
        db.OpenRecordset(QStringLiteral("select \"汽车状态\" from \"车辆信息\" where \"车牌号码\"=?"), {plate});
    return rs.RecordCount() == 0 ? QString() : rs.text(0, 0);
}

// The checks both a new and a changed booking pass before the database's own. checkPast: the
// pickup time is new, so it may not lie in the past.
ActionResult bookingProblem(clsCurrentDb& db, const ReservationValues& b, qint64 exceptId, bool checkPast)
{
    if (!b.pickup.isValid() || !b.plannedReturn.isValid() || b.plannedReturn <= b.pickup)
        return failure(ActionError::Database, QStringLiteral("还车时间必须晚于取车时间!"));
    if (checkPast && b.pickup < currentDateTime().addSecs(-60 * kPastBookingMinutes))
        return failure(ActionError::PeriodPast,
                       QStringLiteral("取车时间 %1 已经过去, 不能预约!").arg(formatDateTime(b.pickup)));
    if (const QString late = lateContractOfCar(db, b.plate); !late.isEmpty())
        return failure(ActionError::VehicleNotAvailable, late);
    if (const QString other = bookingOverlapping(db, b.plate, b.pickup, b.plannedReturn, exceptId); !other.isEmpty())
        return failure(ActionError::VehicleNotAvailable, other);
    if (const QString out = contractOverlapping(db, b.plate, b.pickup, b.plannedReturn); !out.isEmpty())
        return failure(ActionError::VehicleNotAvailable, out);
    if (!b.repairAccepted && vehicleState(db, b.plate) == status::vehicleRepair)
        return failure(ActionError::VehicleInRepair, QStringLiteral("车辆 %1 正在维修, 是否仍然预约?").arg(b.plate));
    return {};
}

// A booking that must still be "预约" for the action: found and booked, or why not.
ActionResult stillBooked(clsCurrentDb& db, qint64 id)
{
    const RecordSet rs = db.OpenRecordset(QStringLiteral("select \"预约状态\" from \"预约信息\" where \"ID\"=?"), {id});
    if (rs.RecordCount() == 0)
        return failure(ActionError::ContractNotFound, QStringLiteral("该预约已不存在!"));
    if (rs.text(0, 0) != reservation::booked)
        return failure(ActionError::ContractNotOpen,
                       QStringLiteral("该预约的状态已是 %1, 不能再操作!").arg(rs.text(0, 0)));
    return {};
}

// What may be recorded of the advance: a fate for an advance paid, of at most what was paid.
ActionResult fateProblem(clsCurrentDb& db, qint64 id, const std::optional<AdvanceFate>& fate)
{
    const RecordSet rs = db.OpenRecordset(QStringLiteral("select \"预付定金\" from \"预约信息\" where \"ID\"=?"), {id});
    const double paid = rs.RecordCount() == 0 ? 0 : rs.number(0, 0);
    if (!fate) {
        if (paid > 0)
            return failure(ActionError::Database,
                           QStringLiteral("该预约已付定金 %1 元, 请选择退还或没收!").arg(plainNumber(paid)));
        return {};
    }
    if (fate->word != kAdvanceReturned && fate->word != kAdvanceKept)
        return failure(ActionError::Database, QStringLiteral("定金只能退还或没收!"));
    if (fate->amount < 0 || compareAmounts(fate->amount, paid) > 0)
        return failure(ActionError::Database,
                       QStringLiteral("%1金额必须在 0 到 %2 元之间!").arg(fate->word, plainNumber(paid)));
    return {};
}

// Where the booking starts and ends: the given branches, or the workstation's; the return at
// the pick-up unless given. The database refuses a pick-up where the car will not be then; this
// names where it will be.
ActionResult bookingBranches(clsCurrentDb& db, const ReservationValues& b, qint64& pickup, qint64& back)
{
    if (ActionResult here = branchOfAction(db, b.pickupBranch, pickup); !here.ok())
        return here;
    back = b.returnBranch.value_or(pickup);
    if (branchNameOf(db, back).isEmpty())
        return failure(ActionError::NoBranch, QStringLiteral("没有这个还车网点!"));
    if (const std::optional<TransferUnderWay> moving = transferOfCar(db, b.plate)) {
        if (moving->to != pickup || !moving->expected.isValid() || moving->expected > b.pickup)
            return failure(ActionError::WrongBranch,
                           QStringLiteral("该车正在调往 %1 的途中%2, 取车时间不在 %3, 不能预约!")
                               .arg(branchNameOf(db, moving->to),
                                    moving->expected.isValid()
                                        ? QStringLiteral(" (预计 %1 到达)").arg(formatDateTime(moving->expected))
                                        : QString(),
                                    branchNameOf(db, pickup)));
        return {};
    }
    const RecordSet out = db.OpenRecordset(
        QStringLiteral("select t.\"还车网点ID\" from \"汽车租赁信息\" k join \"合同条款\" t on t.\"合同ID\" = k.\"ID\" "
                       "where k.\"车牌ID\" = ? and k.\"合同状态\" = ? and t.\"还车网点ID\" is not null limit 1"),
        {b.plate, status::contractOpen});
    const std::optional<qint64> then = out.RecordCount() > 0
                                           ? std::optional<qint64>(static_cast<qint64>(out.number(0, 0)))
                                           : currentBranchOfPlate(db, b.plate);
    if (then && *then != pickup)
        return failure(ActionError::WrongBranch, QStringLiteral("该车在取车时将在 %1, 不在 %2, 不能预约!")
                                                     .arg(branchNameOf(db, *then), branchNameOf(db, pickup)));
    return {};
}

// A booking "预约" goes to another state, with what became of its advance, logged under the
// action's word.
ActionResult changeState(clsCurrentDb& db, qint64 id, const QString& state, const QString& logAction,
                         const QVariant& contractId = QVariant(), const std::optional<AdvanceFate>& fate = std::nullopt)
{
    if (ActionResult booked = stillBooked(db, id); !booked.ok())
        return booked;
    const RowTexts before = readRowTexts(db, reservation::table, id);
    const int changed = db.ExeSql(
        QStringLiteral("update \"预约信息\" set \"预约状态\"=?, \"合同ID\"=COALESCE(?, \"合同ID\"), \"定金处理\"=?, "
                       "\"定金处理金额\"=?, \"定金处理时间\"=?, \"定金处理人\"=? where \"ID\"=? and \"预约状态\"=?"),
        {state, contractId, fate ? QVariant(fate->word) : QVariant(), fate ? QVariant(fate->amount) : QVariant(),
         fate ? QVariant(currentDateTime()) : QVariant(), fate ? orNull(gUserName) : QVariant(), id,
         reservation::booked});
    if (changed == 0)
        return stillBooked(db, id);
    logRecordChange(db, reservation::table, id, logAction, before, readRowTexts(db, reservation::table, id));
    return {};
}

} // namespace

ActionResult bookReservation(clsCurrentDb& db, const ReservationValues& b, qint64* id)
{
    return inTransaction(db, [&]() -> ActionResult {
        if (ActionResult problem = bookingProblem(db, b, 0, true); !problem.ok())
            return problem;
        const RecordSet same =
            db.OpenRecordset(QStringLiteral("select \"ID\" from \"预约信息\" where \"预约编号\"=?"), {b.number});
        if (same.RecordCount() > 0)
            return failure(ActionError::NumberTaken, QStringLiteral("预约编号 %1 已经存在, 请重新添加!").arg(b.number));
        qint64 pickup = 0, back = 0;
        if (ActionResult places = bookingBranches(db, b, pickup, back); !places.ok())
            return places;
        const RecordSet added = db.OpenRecordset(
            QStringLiteral("insert into \"预约信息\" (\"预约编号\",\"车牌ID\",\"客户ID\",\"租赁模式\",\"取车时间\","
                           "\"还车时间\",\"预付定金\",\"预约状态\",\"备注\",\"预约时间\",\"管理员\",\"取车网点ID\","
                           "\"还车网点ID\") values (?,?,?,?,?,?,?,?,?,?,?,?,?) returning \"ID\""),
            {b.number, b.plate, b.customer, orNull(b.mode), b.pickup, b.plannedReturn, b.advance, reservation::booked,
             orNull(b.note), currentDateTime(), orNull(gUserName), pickup, back});
        const auto key = static_cast<qint64>(added.number(0, 0));
        logRecordChange(db, reservation::table, key, actionlog::added, {}, readRowTexts(db, reservation::table, key));
        if (id)
            *id = key;
        return {};
    });
}

ActionResult saveReservation(clsCurrentDb& db, qint64 id, const ReservationValues& b)
{
    return inTransaction(db, [&]() -> ActionResult {
        if (ActionResult booked = stillBooked(db, id); !booked.ok())
            return booked;
        const RecordSet stored =
            db.OpenRecordset(QStringLiteral("select \"取车时间\" from \"预约信息\" where \"ID\"=?"), {id});
        const bool moved = stored.RecordCount() == 0 || stored.dateTime(0, 0) != b.pickup;
        if (ActionResult problem = bookingProblem(db, b, id, moved); !problem.ok())
            return problem;
        // A booking kept at its branches unless the editor names others.
        const RecordSet places = db.OpenRecordset(
            QStringLiteral("select \"取车网点ID\", \"还车网点ID\" from \"预约信息\" where \"ID\"=?"), {id});
        ReservationValues placed = b;
        if (!placed.pickupBranch && places.RecordCount() > 0 && !places.isNull(0, 0))
            placed.pickupBranch = static_cast<qint64>(places.number(0, 0));
        if (!placed.returnBranch && !b.pickupBranch && places.RecordCount() > 0 && !places.isNull(0, 1))
            placed.returnBranch = static_cast<qint64>(places.number(0, 1));
        qint64 pickup = 0, back = 0;
        if (ActionResult where = bookingBranches(db, placed, pickup, back); !where.ok())
            return where;
        const RowTexts before = readRowTexts(db, reservation::table, id);
        db.ExeSql(QStringLiteral("update \"预约信息\" set \"车牌ID\"=?,\"客户ID\"=?,\"租赁模式\"=?,\"取车时间\"=?,"
                                 "\"还车时间\"=?,\"预付定金\"=?,\"备注\"=?,\"取车网点ID\"=?,\"还车网点ID\"=? where "
                                 "\"ID\"=? and \"预约状态\"=?"),
                  {b.plate, b.customer, orNull(b.mode), b.pickup, b.plannedReturn, b.advance, orNull(b.note), pickup,
                   back, id, reservation::booked});
        const RowTexts after = readRowTexts(db, reservation::table, id);
        if (before != after)
            logRecordChange(db, reservation::table, id, actionlog::saved, before, after);
        return {};
    });
}

ActionResult cancelReservation(clsCurrentDb& db, qint64 id, const std::optional<AdvanceFate>& fate)
{
    return inTransaction(db, [&] {
        if (ActionResult booked = stillBooked(db, id); !booked.ok())
            return booked;
        if (ActionResult problem = fateProblem(db, id, fate); !problem.ok())
            return problem;
        return changeState(db, id, reservation::cancelled, kLogCancelled, QVariant(), fate);
    });
}

ActionResult markNoShow(clsCurrentDb& db, qint64 id, const std::optional<AdvanceFate>& fate)
{
    return inTransaction(db, [&] {
        if (ActionResult booked = stillBooked(db, id); !booked.ok())
            return booked;
        if (ActionResult problem = fateProblem(db, id, fate); !problem.ok())
            return problem;
        return changeState(db, id, reservation::noShow, kLogNoShow, QVariant(), fate);
    });
}

namespace {
ActionResult pickUp(clsCurrentDb& db, qint64 id, ContractValues& contract, const std::optional<QDateTime>& numberedAt)
{
    return inTransaction(db, [&]() -> ActionResult {
        if (ActionResult booked = stillBooked(db, id); !booked.ok())
            return booked;
        // The car goes out where the booking said, and is to come back where it said.
        const RecordSet places = db.OpenRecordset(
            QStringLiteral("select \"取车网点ID\", \"还车网点ID\" from \"预约信息\" where \"ID\"=?"), {id});
        if (!contract.pickupBranch && places.RecordCount() > 0 && !places.isNull(0, 0))
            contract.pickupBranch = static_cast<qint64>(places.number(0, 0));
        if (!contract.returnBranch && places.RecordCount() > 0 && !places.isNull(0, 1))
            contract.returnBranch = static_cast<qint64>(places.number(0, 1));
        // The rent-out joins this transaction; its refusal undoes the whole pickup.
        if (ActionResult rented = numberedAt ? rentOutNumbered(db, contract, *numberedAt) : rentOut(db, contract);
            !rented.ok())
            return rented;
        const RecordSet made = db.OpenRecordset(
            QStringLiteral("select \"ID\" from \"汽车租赁信息\" where \"合同编号\"=?"), {contract.number});
        if (made.RecordCount() == 0)
            return failure(ActionError::ContractNotFound, QStringLiteral("该合同已不存在!"));
        return changeState(db, id, reservation::pickedUp, kLogPickedUp, static_cast<qint64>(made.number(0, 0)));
    });
}
} // namespace

ActionResult pickUpReservation(clsCurrentDb& db, qint64 id, const ContractValues& contract)
{
    ContractValues numbered = contract;
    numbered.start = currentDateTime();
    return pickUp(db, id, numbered, std::nullopt);
}

ActionResult pickUpReservation(clsCurrentDb& db, qint64 id, ContractValues& contract, const QDateTime& numberedAt)
{
    contract.start = numberedAt;
    return pickUp(db, id, contract, numberedAt);
}

std::optional<ReservationSummary> readReservationSummary(clsCurrentDb& db, qint64 id)
{
    const RecordSet rs = db.OpenRecordset(
        QStringLiteral("select \"预约编号\",\"车牌ID\",\"客户ID\",\"取车时间\",\"还车时间\",\"预付定金\",\"预约状态\" "
                       "from \"预约信息\" where \"ID\"=?"),
        {id});
    if (rs.RecordCount() == 0)
        return std::nullopt;
    return ReservationSummary{rs.text(0, 0),     rs.text(0, 1),   rs.text(0, 2), rs.dateTime(0, 3),
                              rs.dateTime(0, 4), rs.number(0, 5), rs.text(0, 6)};
}

QString lateContractOfCar(clsCurrentDb& db, const QString& plate)
{
    const RecordSet rs = db.OpenRecordset(
        QStringLiteral(
            "select \"合同编号\",\"还车时间\" from \"汽车租赁信息\" where \"车牌ID\"=? and \"合同状态\"=? and "
            "\"还车时间\" < %1 limit 1")
            .arg(databaseNowSql(db.engine())),
        {plate, status::contractOpen});
    if (rs.RecordCount() == 0)
        return QString();
    return reservation::lateCarMessage +
           QStringLiteral(" (合同编号 %1, 应于 %2 还车)").arg(rs.text(0, 0), formatDateTime(rs.dateTime(0, 1)));
}

QString reservationInTheWay(clsCurrentDb& db, const QString& plate, const QString& customer, const QDateTime& start,
                            const QDateTime& end)
{
    if (!start.isValid() || !end.isValid())
        return QString();
    const RecordSet rs = db.OpenRecordset(
        QStringLiteral("select \"预约编号\",\"客户ID\" from \"预约信息\" where \"车牌ID\"=? and \"预约状态\"=? and "
                       "\"客户ID\"<>? and \"取车时间\"<? and ?<\"还车时间\" order by \"取车时间\" limit 1"),
        {plate, reservation::booked, customer, end, start});
    if (rs.RecordCount() == 0)
        return QString();
    return reservation::reservedMessage + QStringLiteral(" (预约编号 %1, 客户 %2)").arg(rs.text(0, 0), rs.text(0, 1));
}

} // namespace rental
