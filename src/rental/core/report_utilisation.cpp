// 车辆利用率: for every car in the fleet during the period, and every car that had contracts in
// it since deleted (named from its contracts' kept terms), the hours it was out against the hours
// it was in the fleet and not in repair within the period, up to now and never beyond. Contracts
// of one car that overlap are merged, never added, so no car passes 100 %. When a car joined and
// left the fleet, and when it went into and out of repair, is read from the action log (the
// vehicle editor's 添加, 删除 and 汽车状态 changes); a car the log knows nothing of counts as in
// the fleet throughout. The revenue is that of the contracts settled in the period, as 营业额.
#include "data/action_log.h"
#include "data/schema_names.h"
#include "data/session.h"
#include "rental/core/report_layer.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

namespace reports::layer {

namespace {

constexpr qint64 kForever = std::numeric_limits<qint64>::max() / 4;

struct Span
{
    qint64 from = 0, to = 0;
};
using Spans = std::vector<Span>;

// Sorted, non-overlapping, each cut to [from, to).
Spans merged(Spans spans, qint64 from, qint64 to)
{
    Spans out;
    for (Span& s : spans) {
        s.from = std::max(s.from, from);
        s.to = std::min(s.to, to);
    }
    std::erase_if(spans, [](const Span& s) { return s.to <= s.from; });
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
    for (const Span& s : spans) {
        if (!out.empty() && s.from <= out.back().to)
            out.back().to = std::max(out.back().to, s.to);
        else
            out.push_back(s);
    }
    return out;
}

qint64 length(const Spans& spans)
{
    qint64 total = 0;
    for (const Span& s : spans)
        total += s.to - s.from;
    return total;
}

// The parts of a (merged) that b (merged) does not cover.
Spans without(const Spans& a, const Spans& b)
{
    Spans out;
    for (Span s : a) {
        for (const Span& cut : b) {
            if (cut.to <= s.from || cut.from >= s.to)
                continue;
            if (cut.from > s.from)
                out.push_back({s.from, cut.from});
            s.from = std::max(s.from, cut.to);
            if (s.from >= s.to)
                break;
        }
        if (s.from < s.to)
            out.push_back(s);
    }
    return out;
}

// The old and new value of one column in a log row's changes (`列: "旧" -> "新"; ...`).
bool changeOf(const QString& changes, const QString& column, QString* before, QString* after)
{
    const QString key = column + QStringLiteral(": \"");
    int at = changes.startsWith(key) ? 0 : changes.indexOf(QStringLiteral("; ") + key);
    if (at < 0)
        return false;
    at += changes.startsWith(key) && at == 0 ? key.size() : key.size() + 2;
    const auto quoted = [&](QString* into) {
        into->clear();
        for (; at < changes.size(); ++at) {
            const QChar c = changes[at];
            if (c == QLatin1Char('\\') && at + 1 < changes.size()) {
                const QChar n = changes[++at];
                *into += n == QLatin1Char('n')   ? QChar(QLatin1Char('\n'))
                         : n == QLatin1Char('r') ? QChar(QLatin1Char('\r'))
                         : n == QLatin1Char('t') ? QChar(QLatin1Char('\t'))
                                                 : n;
            } else if (c == QLatin1Char('"')) {
                ++at;
                return true;
            } else {
                *into += c;
            }
        }
        return false;
    };
    if (!quoted(before))
        return false;
    const QString arrow = QStringLiteral(" -> \"");
    if (changes.mid(at, arrow.size()) != arrow)
        return false;
    at += arrow.size();
    return quoted(after);
}

struct Car
{
    QString plate, name, type;
    bool deleted = false;
    bool known = false; // the log tells when it joined or left
    Spans fleet, repairs, rented;
    qint64 cents = 0;
    // Worked out over the period.
    qint64 rentedSeconds = 0, repairSeconds = 0, availableSeconds = 0;
};

// What the log says of each vehicle record: its plate, joining, leaving and repairs.
struct VehicleHistory
{
    QString plate;
    qint64 added = -kForever, removed = kForever;
    bool hasAdded = false, hasRemoved = false;
    Spans repairs;
    qint64 repairSince = -1; // an open repair's start
    bool inRepair = false;
};

std::map<qint64, VehicleHistory> vehicleHistories(clsCurrentDb& db)
{
    const RecordSet rows = db.OpenRecordset(
        QStringLiteral("SELECT l.\"记录ID\", l.\"时间\", l.\"操作\", l.\"修改内容\" FROM \"操作日志\" l "
                       "WHERE l.\"表名\" = ? AND l.\"记录ID\" IS NOT NULL ORDER BY l.\"时间\", l.\"ID\""),
        {QStringLiteral("车辆信息")});
    std::map<qint64, VehicleHistory> out;
    const QString plateColumn = QStringLiteral("车牌号码"), stateColumn = QStringLiteral("汽车状态");
    for (int r = 0; r < rows.RecordCount(); ++r) {
        VehicleHistory& h = out[static_cast<qint64>(rows.number(r, 0))];
        const qint64 at = rows.dateKey(r, 1);
        const QString action = rows.text(r, 2);
        const QString changes = rows.text(r, 3);
        QString before, after;
        if (changeOf(changes, plateColumn, &before, &after))
            h.plate = after.isEmpty() ? before : after;
        if (action == actionlog::added && !h.hasAdded) {
            h.added = at;
            h.hasAdded = true;
        } else if (action == actionlog::deleted) {
            h.removed = at;
            h.hasRemoved = true;
        }
        if (changeOf(changes, stateColumn, &before, &after)) {
            if (after == status::vehicleRepair && !h.inRepair) {
                h.inRepair = true;
                h.repairSince = at;
            } else if (before == status::vehicleRepair && after != status::vehicleRepair && h.inRepair) {
                h.repairs.push_back({h.repairSince, at});
                h.inRepair = false;
            }
        }
    }
    for (auto& [id, h] : out) {
        if (h.inRepair)
            h.repairs.push_back({h.repairSince, h.removed});
    }
    return out;
}

// Shares compared exactly: a/b against c/d as a*d against c*b.
bool busier(const Car& a, const Car& b)
{
    const __int128 left = static_cast<__int128>(a.rentedSeconds) * std::max<qint64>(b.availableSeconds, 1);
    const __int128 right = static_cast<__int128>(b.rentedSeconds) * std::max<qint64>(a.availableSeconds, 1);
    if (left != right)
        return left > right;
    if (a.rentedSeconds != b.rentedSeconds)
        return a.rentedSeconds > b.rentedSeconds;
    return a.plate < b.plate;
}

} // namespace

std::vector<ReportTable> utilisationReport(clsCurrentDb& db, const Dialect& d, const ReportOptions& o)
{
    const Period p = periodOf(o);
    const qint64 start = RecordSet::dateKeyFrom(p.start);
    // Nothing after now counts: the period's future has no hours yet.
    const qint64 nowKey = RecordSet::dateKeyFrom(nowOf(o));
    const qint64 end = std::max(start, std::min(RecordSet::dateKeyFrom(p.end), nowKey));

    std::map<QString, Car> cars;
    std::map<qint64, QString> plateOfId;
    const RecordSet fleet =
        db.OpenRecordset(QStringLiteral("SELECT v.\"ID\", v.\"车牌号码\", v.\"车辆名称\", v.\"车辆类型\", "
                                        "v.\"汽车状态\" FROM \"车辆信息\" v WHERE 1 = 1%1")
                             .arg(d.plateHere(QStringLiteral("v.\"车牌号码\""))));
    std::set<QString> inRepairNow;
    for (int r = 0; r < fleet.RecordCount(); ++r) {
        Car& c = cars[fleet.text(r, 1)];
        c.plate = fleet.text(r, 1);
        c.name = fleet.text(r, 2);
        c.type = fleet.text(r, 3);
        plateOfId[static_cast<qint64>(fleet.number(r, 0))] = c.plate;
        if (fleet.text(r, 4) == status::vehicleRepair)
            inRepairNow.insert(c.plate);
    }

    // Contracts that reach into the period: returned ones over their time out, open ones until
    // now; the revenue of those settled within the period.
    const QString t = d.time();
    const RecordSet contracts = db.OpenRecordset(
        QStringLiteral("SELECT r.\"车牌ID\", r.\"租车时间\", r.\"归还日期\", CASE WHEN r.\"归还日期\" < %1 THEN %2 "
                       "ELSE 0 END, k.\"车辆名称\", k.\"车辆类型\" FROM \"汽车租赁信息\" r LEFT JOIN \"合同条款\" k "
                       "ON k.\"合同ID\" = r.\"ID\" WHERE r.\"合同状态\" = ? AND r.\"归还日期\" >= %1 "
                       "AND %3 < %1%4 UNION ALL "
                       "SELECT r.\"车牌ID\", r.\"租车时间\", NULL, 0, k.\"车辆名称\", k.\"车辆类型\" "
                       "FROM \"汽车租赁信息\" r LEFT JOIN \"合同条款\" k ON k.\"合同ID\" = r.\"ID\" "
                       "WHERE r.\"合同状态\" = ? AND %3 < %1%4")
            // SQLite would otherwise walk the start's index over every earlier contract; the
            // return (or the state) finds the few that reach into the period.
            .arg(t, d.cents(QStringLiteral("r.\"实际租车费用\"")),
                 d.sqlite() ? QStringLiteral("+r.\"租车时间\"") : QStringLiteral("r.\"租车时间\""),
                 d.plateHere(QStringLiteral("r.\"车牌ID\""))),
        {p.end, status::contractReturned, p.start, p.end, status::contractOpen, p.end});
    for (int r = 0; r < contracts.RecordCount(); ++r) {
        const QString plate = contracts.text(r, 0);
        auto [it, made] = cars.try_emplace(plate);
        Car& c = it->second;
        if (made) {
            // A car since deleted: as its contracts' kept terms name it.
            c.plate = plate;
            c.deleted = true;
        }
        if (c.deleted && c.name.isEmpty()) {
            c.name = contracts.text(r, 4);
            c.type = contracts.text(r, 5);
        }
        const qint64 from = contracts.isNull(r, 1) ? start : contracts.dateKey(r, 1);
        const qint64 to = contracts.isNull(r, 2) ? nowKey : contracts.dateKey(r, 2);
        c.rented.push_back({from, to});
        c.cents += centsAt(contracts, r, 3);
    }

    // Joining, leaving and repairs from the log, by the plate each record had.
    for (auto& [id, h] : vehicleHistories(db)) {
        const auto current = plateOfId.find(id);
        const QString plate = current != plateOfId.end() ? current->second : h.plate;
        const auto car = cars.find(plate);
        if (car == cars.end() || (current == plateOfId.end() && !car->second.deleted))
            continue;
        Car& c = car->second;
        c.known = c.known || h.hasAdded || h.hasRemoved;
        c.fleet.push_back({h.added, h.removed});
        c.repairs.insert(c.repairs.end(), h.repairs.begin(), h.repairs.end());
    }

    struct TypeUse
    {
        qint64 vehicles = 0, rented = 0, repair = 0, available = 0, cents = 0;
    };
    std::vector<Car> rows;
    for (auto& [plate, c] : cars) {
        if (c.fleet.empty()) {
            // Nothing logged: a car still here was in the fleet throughout; one since deleted
            // until its last contract ended.
            qint64 last = -kForever;
            for (const Span& s : c.rented)
                last = std::max(last, s.to);
            c.fleet.push_back({-kForever, c.deleted ? last : kForever});
        }
        if (inRepairNow.count(plate) && c.repairs.empty())
            c.repairs.push_back({-kForever, kForever});
        const Spans rented = merged(c.rented, start, end);
        // A car was in the fleet whenever it was out, whatever the log says.
        Spans fleetSpans = c.fleet;
        fleetSpans.insert(fleetSpans.end(), c.rented.begin(), c.rented.end());
        const Spans inFleet = merged(fleetSpans, start, end);
        if (inFleet.empty() && c.cents == 0)
            continue; // not in the fleet during the period
        const Spans repairs = without(merged(c.repairs, start, end), rented);
        c.rentedSeconds = length(rented);
        c.repairSeconds = length(without(repairs, without(repairs, inFleet)));
        c.availableSeconds = length(inFleet) - c.repairSeconds;
        rows.push_back(c);
    }
    std::sort(rows.begin(), rows.end(), busier);

    const auto hours = [](qint64 seconds) { return tenthsText(seconds, 3600, 1); };
    TableBuilder vehicles(QStringLiteral("车辆"));
    const int plate = vehicles.text("车牌号码");
    const int name = vehicles.text("车辆名称");
    const int type = vehicles.text("车辆类型");
    const int out = vehicles.text("出租小时");
    const int repair = vehicles.text("维修小时");
    const int available = vehicles.text("可用小时");
    const int share = vehicles.text("利用率(%)");
    const int revenue = vehicles.money("营业额");
    const int note = vehicles.text("备注");
    vehicles.records().reserve(static_cast<int>(rows.size()) + 1);
    std::map<QString, TypeUse> byType;
    TypeUse all;
    const auto put = [&](TableBuilder& b, int rentedAt, int repairAt, int availableAt, int shareAt, int revenueAt,
                         const TypeUse& u) {
        b.putText(rentedAt, hours(u.rented));
        b.putText(repairAt, hours(u.repair));
        b.putText(availableAt, hours(u.available));
        b.putText(shareAt, tenthsText(u.rented, u.available, 100));
        b.putCents(revenueAt, u.cents);
    };
    for (const Car& c : rows) {
        const TypeUse u{1, c.rentedSeconds, c.repairSeconds, c.availableSeconds, c.cents};
        vehicles.putText(plate, c.plate);
        vehicles.putText(name, c.name);
        vehicles.putText(type, c.type);
        put(vehicles, out, repair, available, share, revenue, u);
        vehicles.putText(note, c.deleted ? QStringLiteral("已删除") : QString());
        vehicles.endRow();
        for (TypeUse* sum : {&byType[c.type], &all}) {
            sum->vehicles += 1;
            sum->rented += u.rented;
            sum->repair += u.repair;
            sum->available += u.available;
            sum->cents += u.cents;
        }
    }
    vehicles.putText(plate, column::total);
    vehicles.putText(name, QString());
    vehicles.putText(type, QString());
    put(vehicles, out, repair, available, share, revenue, all);
    vehicles.putText(note, QStringLiteral("%1 辆").arg(all.vehicles));
    vehicles.endRow();
    vehicles.markTotal();

    std::vector<std::pair<QString, TypeUse>> typeRows(byType.begin(), byType.end());
    std::stable_sort(typeRows.begin(), typeRows.end(), [](const auto& a, const auto& b) {
        return static_cast<__int128>(a.second.rented) * std::max<qint64>(b.second.available, 1) >
               static_cast<__int128>(b.second.rented) * std::max<qint64>(a.second.available, 1);
    });
    TableBuilder types(QStringLiteral("车辆类型"));
    const int typeName = types.text("车辆类型");
    const int count = types.number("车辆数");
    const int typeOut = types.text("出租小时");
    const int typeRepair = types.text("维修小时");
    const int typeAvailable = types.text("可用小时");
    const int typeShare = types.text("利用率(%)");
    const int typeRevenue = types.money("营业额");
    typeRows.emplace_back(column::total, all);
    for (const auto& [typeText, u] : typeRows) {
        types.putText(typeName, typeText);
        types.putNumber(count, static_cast<double>(u.vehicles));
        put(types, typeOut, typeRepair, typeAvailable, typeShare, typeRevenue, u);
        types.endRow();
    }
    types.markTotal();
    std::vector<ReportTable> tables;
    tables.push_back(vehicles.take());
    tables.push_back(types.take());
    return tables;
}

} // namespace reports::layer
