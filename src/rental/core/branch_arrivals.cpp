#include "rental/core/branch_arrivals.h"

#include "data/branch_table.h"
#include "data/schema_names.h"
#include "data/session.h"

namespace rental {

RecordSet arrivalsAt(clsCurrentDb& db, qint64 branch, const QDate& byDay)
{
    const QDateTime end(byDay.addDays(1), QTime(0, 0));
    const qint64 first = firstBranchId(db).value_or(0);
    return db.OpenRecordset(
        QStringLiteral(
            "SELECT ? AS \"到达方式\", r.\"车牌ID\" AS \"车牌号码\", r.\"还车时间\" AS \"预计到达\", b.\"网点名称\" AS "
            "\"来自网点\", r.\"合同编号\" AS \"单号\" FROM \"汽车租赁信息\" r LEFT JOIN \"合同条款\" t ON t.\"合同ID\" "
            "= "
            "r.\"ID\" LEFT JOIN \"网点信息\" b ON b.\"ID\" = COALESCE(t.\"取车网点ID\", ?) WHERE r.\"合同状态\" = ? "
            "AND "
            "COALESCE(t.\"还车网点ID\", t.\"取车网点ID\", ?) = ? AND r.\"还车时间\" < ? "
            "UNION ALL SELECT ?, v.\"车牌号码\", t.\"到达时间\", b.\"网点名称\", CAST(t.\"ID\" AS VARCHAR) FROM "
            "\"调车记录\" t JOIN \"车辆信息\" v ON v.\"ID\" = t.\"车辆ID\" LEFT JOIN \"网点信息\" b ON b.\"ID\" = "
            "t.\"调出网点ID\" WHERE t.\"调车状态\" = ? AND t.\"调入网点ID\" = ? AND (t.\"到达时间\" IS NULL OR "
            "t.\"到达时间\" < ?) ORDER BY 3, 2"),
        {kArrivalByReturn, first, status::contractOpen, first, branch, end, kArrivalByTransfer, branches::inTransit,
         branch, end});
}

} // namespace rental
