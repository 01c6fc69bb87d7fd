#include "data/office_table.h"

#include "data/session.h"

namespace {
RecordSet firstRow(clsCurrentDb& db)
{
    return db.OpenRecordset(QStringLiteral("select * from \"公司信息\" order by \"ID\" limit 1"));
}
} // namespace

OfficeDetails readOfficeDetails(clsCurrentDb& db)
{
    const RecordSet rs = firstRow(db);
    OfficeDetails d;
    if (rs.RecordCount() == 0)
        return d;
    const auto text = [&](const QString& column) {
        const int at = rs.fieldIndex(column);
        return at < 0 ? QString() : rs.text(0, at).trimmed();
    };
    d.name = text(office::name);
    d.address = text(office::address);
    d.phone = text(office::phone);
    d.terms = text(office::terms);
    return d;
}

qint64 officeDetailsKey(clsCurrentDb& db)
{
    const RecordSet rs = firstRow(db);
    if (rs.RecordCount() == 0)
        return 0;
    return rs.text(0, rs.fieldIndex(QStringLiteral("ID"))).toLongLong();
}
