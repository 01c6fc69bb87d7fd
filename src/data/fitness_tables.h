#pragma once
// Who may drive and what may be driven: the customer's driving licence and the office's
// do-not-rent list (客户资质), the vehicle's insurance, inspection and mileage (车辆证件), and
// the mileage and fuel of each contract at rent-out and return (kept with its terms, 合同条款).
// Each row belongs to its master row by ID and goes with it. The database itself refuses to rent
// out to a banned customer or on a licence, insurance or inspection that ends on or before the
// planned return day, and a return mileage below the rent-out mileage. The tables and their rules are described
// with the others (schema_tables.cpp, schema_rules_fitness.cpp); these are their names and messages.

#include <QString>

namespace standing {
inline const QString table = QStringLiteral("客户资质");
inline const QString customerId = QStringLiteral("客户ID");
inline const QString licenceNumber = QStringLiteral("驾驶证号");
inline const QString licenceExpiry = QStringLiteral("驾驶证到期");
inline const QString banned = QStringLiteral("禁止租车");
inline const QString banReason = QStringLiteral("禁止原因");
inline const QString bannedAt = QStringLiteral("禁止时间");
inline const QString bannedBy = QStringLiteral("禁止人");
inline const QString yes = QStringLiteral("是");
inline const QString no = QStringLiteral("否");
} // namespace standing

namespace papers {
inline const QString table = QStringLiteral("车辆证件");
inline const QString vehicleId = QStringLiteral("车辆ID");
inline const QString insuranceExpiry = QStringLiteral("保险到期");
inline const QString inspectionExpiry = QStringLiteral("年检到期");
inline const QString mileage = QStringLiteral("当前里程");
} // namespace papers

// Columns of the contract's kept terms (合同条款, one row per contract by 合同ID).
namespace handover {
inline const QString mileageOut = QStringLiteral("出车里程");
inline const QString fuelOut = QStringLiteral("出车油量");
inline const QString mileageIn = QStringLiteral("还车里程");
inline const QString fuelIn = QStringLiteral("还车油量");
inline constexpr int fullTank = 8; // fuel in eighths of a tank
} // namespace handover

// The database's own refusals (the program names the dates itself before it gets there).
namespace fitness {
inline const QString bannedMessage = QStringLiteral("该客户已被列入禁止租车名单, 不能出租!");
inline const QString licenceMessage = QStringLiteral("该客户的驾驶证在预计还车日或之前到期, 不能出租!");
inline const QString insuranceMessage = QStringLiteral("该车的保险在预计还车日或之前到期, 不能出租!");
inline const QString inspectionMessage = QStringLiteral("该车的年检在预计还车日或之前到期, 不能出租!");
inline const QString mileageMessage = QStringLiteral("还车里程不能小于出车里程!");
inline const QString noCustomerMessage = QStringLiteral("没有这个客户, 不能保存客户资质!");
inline const QString noVehicleMessage = QStringLiteral("没有这辆车, 不能保存车辆证件!");
} // namespace fitness
