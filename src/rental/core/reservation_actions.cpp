#include "rental/core/reservation_actions.h"

#include "common/utilities.h"
#include "data/action_log.h"
#include "data/reservation_table.h"
#include "data/session.h"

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

// The checks both a new and a changed booking pass before the database's own.
ActionResult bookingProblem(clsCurrentDb& db, const ReservationValues& b, qint64 exceptId)
{
    if (!b.pickup.isValid() || !b.plannedReturn.isValid() || b.plannedReturn <= b.pickup)
        return failure(ActionError::Database, QStringLiteral("还车时间必须晚于取车时间!"));
    if (const QString other = bookingOverlapping(db, b.plate, b.pickup, b.plannedReturn, exceptId); !other.isEmpty())
        return failure(ActionError::VehicleNotAvailable, other);
    if (const QString out = contractOverlapping(db, b.plate, b.pickup, b.plannedReturn); !out.isEmpty())
        return failure(ActionError::VehicleNotAvailable, out);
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

// A booking "预约" goes to another state, logged under the action's word.
ActionResult changeState(clsCurrentDb& db, qint64 id, const QString& state, const QString& logAction,
                         const QVariant& contractId = QVariant())
{
    if (ActionResult booked = stillBooked(db, id); !booked.ok())
        return booked;
    const RowTexts before = readRowTexts(db, reservation::table, id);
    const int changed = db.ExeSql(QStringLiteral("update \"预约信息\" set \"预约状态\"=?, \"合同ID\"=COALESCE(?, "
                                                 "\"合同ID\") where \"ID\"=? and \"预约状态\"=?"),
                                  {state, contractId, id, reservation::booked});
    if (changed == 0)
        return stillBooked(db, id);
    logRecordChange(db, reservation::table, id, logAction, before, readRowTexts(db, reservation::table, id));
    return {};
}

} // namespace

ActionResult bookReservation(clsCurrentDb& db, const ReservationValues& b, qint64* id)
{
    return inTransaction(db, [&]() -> ActionResult {
        if (ActionResult problem = bookingProblem(db, b, 0); !problem.ok())
            return problem;
        const RecordSet same =
            db.OpenRecordset(QStringLiteral("select \"ID\" from \"预约信息\" where \"预约编号\"=?"), {b.number});
        if (same.RecordCount() > 0)
            return failure(ActionError::NumberTaken, QStringLiteral("预约编号 %1 已经存在, 请重新添加!").arg(b.number));
        const RecordSet added = db.OpenRecordset(
            QStringLiteral("insert into \"预约信息\" (\"预约编号\",\"车牌ID\",\"客户ID\",\"租赁模式\",\"取车时间\","
                           "\"还车时间\",\"预付定金\",\"预约状态\",\"备注\",\"预约时间\",\"管理员\") values "
                           "(?,?,?,?,?,?,?,?,?,?,?) returning \"ID\""),
            {b.number, b.plate, b.customer, orNull(b.mode), b.pickup, b.plannedReturn, b.advance, reservation::booked,
             orNull(b.note), currentDateTime(), orNull(gUserName)});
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
        if (ActionResult problem = bookingProblem(db, b, id); !problem.ok())
            return problem;
        const RowTexts before = readRowTexts(db, reservation::table, id);
        db.ExeSql(QStringLiteral("update \"预约信息\" set \"车牌ID\"=?,\"客户ID\"=?,\"租赁模式\"=?,\"取车时间\"=?,"
                                 "\"还车时间\"=?,\"预付定金\"=?,\"备注\"=? where \"ID\"=? and \"预约状态\"=?"),
                  {b.plate, b.customer, orNull(b.mode), b.pickup, b.plannedReturn, b.advance, orNull(b.note), id,
                   reservation::booked});
        const RowTexts after = readRowTexts(db, reservation::table, id);
        if (before != after)
            logRecordChange(db, reservation::table, id, actionlog::saved, before, after);
        return {};
    });
}

ActionResult cancelReservation(clsCurrentDb& db, qint64 id)
{
    return inTransaction(db, [&] { return changeState(db, id, reservation::cancelled, kLogCancelled); });
}

ActionResult markNoShow(clsCurrentDb& db, qint64 id)
{
    return inTransaction(db, [&] { return changeState(db, id, reservation::noShow, kLogNoShow); });
}

namespace {
ActionResult pickUp(clsCurrentDb& db, qint64 id, ContractValues& contract, const std::optional<QDateTime>& numberedAt)
{
    return inTransaction(db, [&]() -> ActionResult {
        if (ActionResult booked = stillBooked(db, id); !booked.ok())
            return booked;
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
    return pickUp(db, id, numbered, std::nullopt);
}

ActionResult pickUpReservation(clsCurrentDb& db, qint64 id, ContractValues& contract, const QDateTime& numberedAt)
{
    return pickUp(db, id, contract, numberedAt);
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
