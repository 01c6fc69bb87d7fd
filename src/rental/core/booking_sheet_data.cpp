#include "rental/core/booking_sheet_data.h"

#include "data/reservation_table.h"
#include "data/schema_names.h"
#include "data/session.h"

#include <algorithm>

namespace rental {

namespace {

// Contracts out: at most one per car, found by state; one still out past its planned return is
// late until it is back, so it shows in every period after its start. The start is compared as
// an expression (a unary + on SQLite, a zero interval added on PostgreSQL), which keeps the
// planner off the start's index: its condition matches nearly every contract.
const QString kOpen = QStringLiteral(
    "select \"ID\",\"合同编号\",\"车牌ID\",\"客户ID\",\"租车时间\",\"还车时间\" from \"汽车租赁信息\" where "
    "\"合同状态\"=? and %1<? and (\"还车时间\">? or \"还车时间\"<?)");
// Returned contracts, found by their return (indexed with the start, so the index alone
// decides which rows overlap); SQLite is held to that index, with or without statistics.
const QString kReturned = QStringLiteral(
    "select \"ID\",\"合同编号\",\"车牌ID\",\"客户ID\",\"租车时间\",\"归还日期\" from \"汽车租赁信息\"%1 where "
    "\"合同状态\"=? and \"归还日期\">? and \"租车时间\"<?");
const QString kBookings =
    QStringLiteral("select \"ID\",\"预约编号\",\"车牌ID\",\"客户ID\",\"取车时间\",\"还车时间\" from \"预约信息\" where "
                   "\"预约状态\"=? and \"还车时间\">? and \"取车时间\"<?");
const QString kRepairs = QStringLiteral("select \"车牌号码\" from \"车辆信息\" where \"汽车状态\"=?");

// A date column's key; `otherwise` for a null.
qint64 keyOf(const RecordSet& rs, int r, int c, qint64 otherwise)
{
    if (rs.isNull(r, c))
        return otherwise;
    return rs.field(c).kind == FieldKind::Date ? rs.dateKey(r, c) : RecordSet::dateKeyFrom(rs.dateTime(r, c));
}

void addBar(QHash<QString, std::vector<SheetBar>>& bars, const RecordSet& rs, int r, BarKind kind, qint64 from,
            qint64 to)
{
    SheetBar bar;
    bar.kind = kind;
    bar.id = static_cast<qint64>(rs.number(r, 0));
    bar.number = rs.text(r, 1);
    bar.customer = rs.text(r, 3);
    bar.from = from;
    bar.to = to;
    bars[rs.text(r, 2)].push_back(std::move(bar));
}

} // namespace

std::vector<SheetVehicle> sheetVehicles(clsCurrentDb& db, const QString& type)
{
    QString sql = QStringLiteral("select \"车牌号码\",\"车辆名称\",\"车辆类型\",\"汽车状态\" from \"车辆信息\"");
    QVariantList params;
    if (!type.isEmpty()) {
        sql += QStringLiteral(" where \"车辆类型\"=?");
        params << type;
    }
    sql += QStringLiteral(" order by COALESCE(\"车辆类型\",''), \"车牌号码\"");
    const RecordSet rs = db.OpenRecordset(sql, params);
    std::vector<SheetVehicle> vehicles;
    vehicles.reserve(rs.RecordCount());
    for (int r = 0; r < rs.RecordCount(); ++r)
        vehicles.push_back({rs.text(r, 0), rs.text(r, 1), rs.text(r, 2), rs.text(r, 3), QString()});
    return vehicles;
}

std::vector<SheetVehicle> sheetVehiclesAt(clsCurrentDb& db, const QString& type, std::optional<qint64> branch)
{
    QString sql = QStringLiteral("select v.\"车牌号码\",v.\"车辆名称\",v.\"车辆类型\",v.\"汽车状态\",b.\"网点名称\" "
                                 "from \"车辆信息\" v left join \"车辆网点\" n on n.\"车辆ID\"=v.\"ID\" "
                                 "left join \"网点信息\" b on b.\"ID\"=n.\"当前网点ID\" where 1=1");
    QVariantList params;
    if (!type.isEmpty()) {
        sql += QStringLiteral(" and v.\"车辆类型\"=?");
        params << type;
    }
    if (branch) {
        sql += QStringLiteral(" and n.\"当前网点ID\"=?");
        params << *branch;
    }
    sql += QStringLiteral(" order by COALESCE(v.\"车辆类型\",''), v.\"车牌号码\"");
    const RecordSet rs = db.OpenRecordset(sql, params);
    std::vector<SheetVehicle> vehicles;
    vehicles.reserve(rs.RecordCount());
    for (int r = 0; r < rs.RecordCount(); ++r)
        vehicles.push_back(
            {rs.text(r, 0), rs.text(r, 1), rs.text(r, 2), rs.text(r, 3), branch ? QString() : rs.text(r, 4)});
    return vehicles;
}

QStringList sheetVehicleTypes(clsCurrentDb& db)
{
    const RecordSet rs = db.OpenRecordset(QStringLiteral(
        "select distinct \"车辆类型\" from \"车辆信息\" where COALESCE(\"车辆类型\",'')<>'' order by \"车辆类型\""));
    QStringList types;
    for (int r = 0; r < rs.RecordCount(); ++r)
        types << rs.text(r, 0);
    return types;
}

std::vector<SheetQuery> sheetBarQueries(EngineKind engine, const QDateTime& from, const QDateTime& to,
                                        const QDateTime& now)
{
    const bool sqlite = engine == EngineKind::Sqlite;
    return {
        {kOpen.arg(sqlite ? QStringLiteral("+\"租车时间\"") : QStringLiteral("(\"租车时间\" + interval '0 second')")),
         {status::contractOpen, to, from, now}},
        {kReturned.arg(sqlite ? QStringLiteral(" indexed by \"ix汽车租赁信息_归还日期_租车时间\"") : QString()),
         {status::contractReturned, from, to}},
        {kBookings, {reservation::booked, from, to}},
        {kRepairs, {status::vehicleRepair}},
    };
}

QHash<QString, std::vector<SheetBar>> sheetBars(clsCurrentDb& db, const QDateTime& from, const QDateTime& to,
                                                const QDateTime& now)
{
    const std::vector<SheetQuery> queries = sheetBarQueries(db.engine(), from, to, now);
    const qint64 first = RecordSet::dateKeyFrom(from);
    const qint64 end = RecordSet::dateKeyFrom(to);
    const qint64 current = RecordSet::dateKeyFrom(now);
    QHash<QString, std::vector<SheetBar>> bars;

    const RecordSet open = db.OpenRecordset(queries[0].sql, queries[0].params);
    for (int r = 0; r < open.RecordCount(); ++r) {
        const qint64 start = keyOf(open, r, 4, first);
        const qint64 planned = keyOf(open, r, 5, current);
        if (planned > first && start < end)
            addBar(bars, open, r, BarKind::Open, start, planned);
        // Late: from the planned return on, past now, to the end of the period: the car is not
        // back, so none of those days is free.
        const qint64 lateFrom = std::max(planned, start);
        if (lateFrom < current && lateFrom < end)
            addBar(bars, open, r, BarKind::Overdue, lateFrom, std::max(current, end));
    }
    const RecordSet returned = db.OpenRecordset(queries[1].sql, queries[1].params);
    for (int r = 0; r < returned.RecordCount(); ++r)
        addBar(bars, returned, r, BarKind::Returned, keyOf(returned, r, 4, first), keyOf(returned, r, 5, first));
    const RecordSet booked = db.OpenRecordset(queries[2].sql, queries[2].params);
    for (int r = 0; r < booked.RecordCount(); ++r)
        addBar(bars, booked, r, BarKind::Reservation, keyOf(booked, r, 4, first), keyOf(booked, r, 5, first));
    if (end > current) {
        const RecordSet repairs = db.OpenRecordset(queries[3].sql, queries[3].params);
        for (int r = 0; r < repairs.RecordCount(); ++r) {
            SheetBar bar;
            bar.kind = BarKind::Repair;
            bar.from = std::max(current, first);
            bar.to = end;
            bars[repairs.text(r, 0)].push_back(std::move(bar));
        }
    }
    for (auto it = bars.begin(); it != bars.end(); ++it)
        std::sort(it->begin(), it->end(), [](const SheetBar& a, const SheetBar& b) { return a.from < b.from; });
    return bars;
}

} // namespace rental
