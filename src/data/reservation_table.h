#pragma once
// Reservations (预约信息): a car booked for a customer over a planned period, before it goes out.
// The database keeps the bookings apart itself, on both engines and whatever several
// workstations do at once: two bookings "预约" of one car never overlap (periods are half-open,
// [取车时间, 还车时间), so one may end when the next starts), nor does a booking overlap the
// planned period of the car's open contract; a contract may not go out over another customer's
// booking; a booked car or customer cannot be deleted, and a plate or customer renamed carries
// over to the bookings; "已取车" names the contract made at pickup.
#include "data/engine.h"

#include <QString>

class clsCurrentDb;

namespace reservation {
inline const QString table = QStringLiteral("预约信息");
inline const QString number = QStringLiteral("预约编号");
inline const QString plate = QStringLiteral("车牌ID");
inline const QString customer = QStringLiteral("客户ID");
inline const QString mode = QStringLiteral("租赁模式");
inline const QString pickup = QStringLiteral("取车时间");
inline const QString plannedReturn = QStringLiteral("还车时间");
inline const QString advance = QStringLiteral("预付定金");
inline const QString state = QStringLiteral("预约状态");
inline const QString contractId = QStringLiteral("合同ID");
inline const QString note = QStringLiteral("备注");
inline const QString bookedAt = QStringLiteral("预约时间");
inline const QString administrator = QStringLiteral("管理员");
// What became of the advance at 未到 or 已取消: "退还" or "没收", the amount, when, by whom.
inline const QString advanceFate = QStringLiteral("定金处理");
inline const QString advanceFateAmount = QStringLiteral("定金处理金额");
inline const QString advanceFateAt = QStringLiteral("定金处理时间");
inline const QString advanceFateBy = QStringLiteral("定金处理人");

// The words of 预约状态.
inline const QString booked = QStringLiteral("预约");
inline const QString pickedUp = QStringLiteral("已取车");
inline const QString cancelled = QStringLiteral("已取消");
inline const QString noShow = QStringLiteral("未到");

// What the database says when it refuses (the triggers' messages).
inline const QString overlapMessage = QStringLiteral("该车在这段时间已有预约, 不能重复预约!");
inline const QString contractOverlapMessage = QStringLiteral("该车在这段时间已租出, 不能预约!");
inline const QString lateCarMessage = QStringLiteral("该车超期未还, 还车前不能预约!");
inline const QString reservedMessage = QStringLiteral("该车在这段时间已被其他客户预约, 不能出租!");
} // namespace reservation

// The database's own clock as an SQL expression, in the office's civil time as dates are stored:
// what the rules compare a planned return with, whatever the workstation's clock says.
QString databaseNowSql(EngineKind engine);

// The table, its indexes and its rules are described with the others (schema_tables.cpp,
// schema_indexes.cpp, schema_rules_bookings.cpp). On PostgreSQL an exclusion constraint is the
// last word on two bookings of one car: it needs btree_gist, which this tries to make, and is
// left out where the role may not (the triggers, which lock the vehicle row, still keep
// bookings apart). Throws DbError.
void addReservationExclusion(clsCurrentDb& db);
// The statement that makes that constraint (what the check compares it with).
QString reservationExclusionStatement();
