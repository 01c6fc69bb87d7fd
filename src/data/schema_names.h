#pragma once
// Words the program stores in status columns; the rate column of a mode is the mode + "金".
#include <QString>

namespace status {
inline const QString vehicleAvailable = QStringLiteral("正常");
inline const QString vehicleRented = QStringLiteral("使用中");
inline const QString vehicleRepair = QStringLiteral("维修");
inline const QString contractOpen = QStringLiteral("出租");
inline const QString contractReturned = QStringLiteral("归还");
inline const QString papersComplete = QStringLiteral("是");
inline const QString papersIncomplete = QStringLiteral("否");
} // namespace status

namespace modes {
inline const QString daily = QStringLiteral("日租");
inline const QString weekly = QStringLiteral("周租");
inline const QString monthly = QStringLiteral("月租");
} // namespace modes
