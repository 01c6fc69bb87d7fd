#pragma once
// The office's own details, printed at the head of every agreement and receipt: one row shared
// by every workstation, kept in a table of its own beside the rental tables.
#include "data/engine.h"

#include <QString>

class clsCurrentDb;

namespace office {
inline const QString table = QStringLiteral("公司信息");
inline const QString name = QStringLiteral("公司名称");
inline const QString address = QStringLiteral("地址");
inline const QString phone = QStringLiteral("电话");
inline const QString terms = QStringLiteral("合同条款");
} // namespace office

struct OfficeDetails
{
    QString name, address, phone, terms;
};

// The first row (lowest key); empty details when the office has not entered any. Throws DbError.
OfficeDetails readOfficeDetails(clsCurrentDb& db);
// The key of that row, or 0 when there is none. Throws DbError.
qint64 officeDetailsKey(clsCurrentDb& db);
