#include "rental/core/reports.h"

#include "common/utilities.h"
#include "data/action_log.h"
#include "data/schema_names.h"
#include "data/session.h"
#include "rental/core/contract_clerk.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <string_view>

namespace reports {

namespace {

constexpr qint64 kSecondsPerDay = 86400;

// What differs between the engines: how a bound time is typed, how an amount becomes whole
// cents, how two times give seconds, and how a time falls into its day, week or month.
struct Dialect
{
    EngineKind engine;

    bool sqlite() const { return engine == EngineKind::Sqlite; }
    // SQLite compares the stored texts; the server wants the parameter typed.
    QString time() const { return sqlite() ? QStringLiteral("?") : QStringLiteral("CAST(? AS TIMESTAMP)"); }
    QString cents(const QString& amount) const
    {
        return sqlite() ? QStringLiteral("CAST(ROUND(COALESCE(%1,0)*100) AS INTEGER)").arg(amount)
                        : QStringLiteral("ROUND(CAST(COALESCE(%1,0) AS NUMERIC)*100)").arg(amount);
    }
    QString least(const QString& a, const QString& b) const
    {
        return QStringLiteral("%1(%2, %3)").arg(sqlite() ? QStringLiteral("MIN") : QStringLiteral("LEAST"), a, b);
    }
    QString greatest(const QString& a, const QString& b) const
    {
        return QStringLiteral("%1(%2, %3)").arg(sqlite() ? QStringLiteral("MAX") : QStringLiteral("GREATEST"), a, b);
    }
    // Whole seconds from b to a, never below zero.
    QString secondsBetween(const QString& a, const QString& b) const
    {
        if (sqlite())
            return QStringLiteral("MAX(0, CAST(strftime('%s', %1) AS INTEGER) - CAST(strftime('%s', %2) AS INTEGER))")
                .arg(a, b);
        return QStringLiteral("GREATEST(0, CAST(EXTRACT(EPOCH FROM (%1 - %2)) AS BIGINT))").arg(a, b);
    }
    // The first day of the time's bucket, as "yyyy-MM-dd".
    QString bucketStart(const QString& at, Bucket by) const
    {
        if (sqlite()) {
            switch (by) {
            case Bucket::Day:
                return QStringLiteral("substr(%1, 1, 10)").arg(at);
            case Bucket::Month:
                return QStringLiteral("(substr(%1, 1, 7) || '-01')").arg(at);
            case Bucket::Week:
                return QStringLiteral("date(%1, '-' || ((CAST(strftime('%w', %1) AS INTEGER) + 6) % 7) || ' days')")
                    .arg(at);
            }
        }
        const char* field = by == Bucket::Day ? "day" : by == Bucket::Week ? "week" : "month";
        return QStringLiteral("to_char(date_trunc('%1', %2), 'YYYY-MM-DD')").arg(QLatin1String(field), at);
    }
};

qint64 centsAt(const RecordSet& rs, int row, int column)
{
    return rs.isNull(row, column) ? 0 : std::llround(rs.number(row, column));
}

double amountOf(qint64 cents)
{
    return static_cast<double>(cents) / 100.0;
}

// A share in tenths as "12.5", rounded half up; "0.0" for an empty whole.
QString tenthsText(qint64 part, qint64 whole, qint64 scale)
{
    if (whole <= 0)
        return QStringLiteral("0.0");
    const qint64 tenths = (part * scale * 10 + whole / 2) / whole;
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

QString hoursText(qint64 seconds)
{
    return tenthsText(seconds, 3600, 1);
}

QString percentText(qint64 seconds, qint64 periodSeconds)
{
    return tenthsText(seconds, periodSeconds, 100);
}

struct Period
{
    QDateTime start;
    QDateTime end; // the midnight after the last day
    qint64 seconds() const { return start.date().daysTo(end.date()) * kSecondsPerDay; }
};

Period periodOf(const ReportOptions& o)
{
    return {QDateTime(o.from, QTime(0, 0)), QDateTime(o.to.addDays(1), QTime(0, 0))};
}

int addText(RecordSet& rs, const char* name)
{
    return rs.addField(QString::fromUtf8(name), FieldKind::Text);
}

int addNumber(RecordSet& rs, const char* name)
{
    return rs.addField(QString::fromUtf8(name), FieldKind::Number);
}

// ---- 日结 ----

struct Movement
{
    qint64 at = 0; // a record set date key
    QString number, customer, vehicle, kind, clerk;
    qint64 cents = 0;
    int order = 0; // rent-outs before settlements at the same second
};

struct ClerkTotals
{
    qint64 received = 0, balances = 0, change = 0;
    qint64 net() const { return received + balances - change; }
};

const QString kReceived = QStringLiteral("租车收款");
const QString kBalance = QStringLiteral("还车补收");
const QString kChange = QStringLiteral("还车退款");

// The time a contract number starts with (yyyyMMddhhmmss), as a date key.
bool numberTime(std::string_view number, qint64* key)
{
    if (number.size() < 14)
        return false;
    const std::string_view d = number.substr(0, 14);
    for (const char c : d) {
        if (c < '0' || c > '9')
            return false;
    }
    std::string text;
    text.reserve(19);
    text.append(d.substr(0, 4)).append(1, '-').append(d.substr(4, 2)).append(1, '-').append(d.substr(6, 2));
    text.append(1, ' ').append(d.substr(8, 2)).append(1, ':').append(d.substr(10, 2)).append(1, ':');
    text.append(d.substr(12, 2));
    return RecordSet::parseDateKey(text, key);
}

std::vector<Movement> dayMovements(clsCurrentDb& db, const Dialect& d, const Period& p)
{
    std::vector<Movement> out;
    // Made on the day: the contract number starts with the time it was made (yyyyMMddhhmmss).
    const rental::SqlPart rentClerk = rental::contractClerk(QStringLiteral("r.\"ID\""), actionlog::rentedOut);
    QVariantList params = rentClerk.params;
    params << p.start.toString(QStringLiteral("yyyyMMdd")) << p.end.toString(QStringLiteral("yyyyMMdd"));
    const RecordSet made = db.OpenRecordset(
        QStringLiteral(
            "SELECT r.\"合同编号\", r.\"租车时间\", r.\"客户ID\", r.\"车牌ID\", %1, %2 FROM \"汽车租赁信息\" r "
            "WHERE r.\"合同编号\" >= ? AND r.\"合同编号\" < ?")
            .arg(d.cents(QStringLiteral("r.\"实收押金费用\"")), rentClerk.sql),
        params);
    for (int r = 0; r < made.RecordCount(); ++r) {
        Movement m;
        m.number = made.text(r, 0);
        if (!numberTime(made.utf8(r, 0), &m.at))
            m.at = made.isNull(r, 1) ? 0 : made.dateKey(r, 1);
        m.customer = made.text(r, 2);
        m.vehicle = made.text(r, 3);
        m.kind = kReceived;
        m.cents = centsAt(made, r, 4);
        m.clerk = made.text(r, 5);
        out.push_back(m);
    }

    const rental::SqlPart settleClerk = rental::contractClerk(QStringLiteral("r.\"ID\""), actionlog::settled);
    params = settleClerk.params;
    params << status::contractReturned << p.start << p.end;
    const RecordSet settled = db.OpenRecordset(
        QStringLiteral(
            "SELECT r.\"合同编号\", r.\"归还日期\", r.\"客户ID\", r.\"车牌ID\", %1, %2, %3 "
            "FROM \"汽车租赁信息\" r WHERE r.\"合同状态\" = ? AND r.\"归还日期\" >= %4 AND r.\"归还日期\" < %4")
            .arg(d.cents(QStringLiteral("r.\"实收押金费用\"")), d.cents(QStringLiteral("r.\"实际租车费用\"")),
                 settleClerk.sql, d.time()),
        params);
    for (int r = 0; r < settled.RecordCount(); ++r) {
        const qint64 difference = centsAt(settled, r, 5) - centsAt(settled, r, 4); // fee - received
        if (difference == 0)
            continue;
        Movement m;
        m.number = settled.text(r, 0);
        m.at = settled.dateKey(r, 1);
        m.customer = settled.text(r, 2);
        m.vehicle = settled.text(r, 3);
        m.kind = difference > 0 ? kBalance : kChange;
        m.cents = difference; // money into the till is positive, change given back negative
        m.clerk = settled.text(r, 6);
        m.order = 1;
        out.push_back(m);
    }
    std::sort(out.begin(), out.end(), [](const Movement& a, const Movement& b) {
        if (a.at != b.at)
            return a.at < b.at;
        if (a.order != b.order)
            return a.order < b.order;
        return a.number < b.number;
    });
    return out;
}

std::vector<ReportTable> dailyReport(clsCurrentDb& db, const Dialect& d, const ReportOptions& o)
{
    std::vector<Movement> movements = dayMovements(db, d, periodOf(o));
    if (!o.clerk.isEmpty())
        std::erase_if(movements, [&](const Movement& m) { return m.clerk != o.clerk; });

    RecordSet list;
    const int at = list.addField(QStringLiteral("时间"), FieldKind::Date);
    const int number = addText(list, "合同编号");
    const int customer = addText(list, "客户");
    const int vehicle = addText(list, "车辆");
    const int kind = addText(list, "类别");
    const int amount = addNumber(list, "金额");
    const int clerk = addText(list, "经办人");
    std::map<QString, ClerkTotals> byClerk;
    ClerkTotals total;
    for (const Movement& m : movements) {
        list.appendDate(at, m.at);
        list.appendText(number, m.number);
        list.appendText(customer, m.customer);
        list.appendText(vehicle, m.vehicle);
        list.appendText(kind, m.kind);
        list.appendNumber(amount, amountOf(m.cents));
        list.appendText(clerk, m.clerk);
        list.endRow();
        for (ClerkTotals* t : {&byClerk[m.clerk], &total}) {
            if (m.kind == kReceived)
                t->received += m.cents;
            else if (m.kind == kBalance)
                t->balances += m.cents;
            else
                t->change -= m.cents;
        }
    }

    RecordSet totals;
    const int who = addText(totals, "经办人");
    const int received = addNumber(totals, "租车收款");
    const int balances = addNumber(totals, "还车补收");
    const int change = addNumber(totals, "还车退款");
    const int net = addNumber(totals, "净收");
    const auto addTotals = [&](const QString& name, const ClerkTotals& t) {
        totals.appendText(who, name);
        totals.appendNumber(received, amountOf(t.received));
        totals.appendNumber(balances, amountOf(t.balances));
        totals.appendNumber(change, amountOf(t.change));
        totals.appendNumber(net, amountOf(t.net()));
        totals.endRow();
    };
    for (const auto& [name, t] : byClerk)
        addTotals(name, t);
    addTotals(QStringLiteral("合计"), total);
    std::vector<ReportTable> tables;
    tables.push_back({QStringLiteral("收支明细"), std::move(list)});
    tables.push_back({QStringLiteral("按经办人合计"), std::move(totals)});
    return tables;
}

// ---- 营业额 ----

QDate bucketOf(const QDate& day, Bucket by)
{
    switch (by) {
    case Bucket::Day:
        return day;
    case Bucket::Week:
        return day.addDays(1 - day.dayOfWeek());
    case Bucket::Month:
        return QDate(day.year(), day.month(), 1);
    }
    return day;
}

QDate nextBucket(const QDate& start, Bucket by)
{
    switch (by) {
    case Bucket::Day:
        return start.addDays(1);
    case Bucket::Week:
        return start.addDays(7);
    case Bucket::Month:
        return start.addMonths(1);
    }
    return start.addDays(1);
}

QString bucketLabel(const QDate& start, Bucket by)
{
    switch (by) {
    case Bucket::Day:
        return start.toString(QStringLiteral("yyyy-MM-dd"));
    case Bucket::Week: {
        int year = 0;
        const int week = start.weekNumber(&year);
        return QStringLiteral("%1-W%2").arg(year).arg(week, 2, 10, QLatin1Char('0'));
    }
    case Bucket::Month:
        return start.toString(QStringLiteral("yyyy-MM"));
    }
    return QString();
}

std::vector<ReportTable> revenueReport(clsCurrentDb& db, const Dialect& d, const ReportOptions& o)
{
    const Period p = periodOf(o);
    const QString bucket = d.bucketStart(QStringLiteral("r.\"归还日期\""), o.by);
    const RecordSet found =
        db.OpenRecordset(QStringLiteral("SELECT %1, COUNT(*), SUM(%2) FROM \"汽车租赁信息\" r WHERE r.\"合同状态\" = ? "
                                        "AND r.\"归还日期\" >= %3 AND r.\"归还日期\" < %3 GROUP BY %1")
                             .arg(bucket, d.cents(QStringLiteral("r.\"实际租车费用\"")), d.time()),
                         {status::contractReturned, p.start, p.end});
    std::map<QDate, std::pair<qint64, qint64>> byStart; // contracts, cents
    for (int r = 0; r < found.RecordCount(); ++r) {
        const QDate start = QDate::fromString(found.text(r, 0), QStringLiteral("yyyy-MM-dd"));
        byStart[start] = {std::llround(found.number(r, 1)), centsAt(found, r, 2)};
    }

    // Every bucket of the period, an empty one too.
    RecordSet table;
    const int label = addText(table, "期间");
    const int count = addNumber(table, "合同数");
    const int revenue = addNumber(table, "营业额");
    for (QDate start = bucketOf(o.from, o.by); start <= o.to; start = nextBucket(start, o.by)) {
        const auto it = byStart.find(start);
        table.appendText(label, bucketLabel(start, o.by));
        table.appendNumber(count, it == byStart.end() ? 0 : static_cast<double>(it->second.first));
        table.appendNumber(revenue, it == byStart.end() ? 0 : amountOf(it->second.second));
        table.endRow();
    }
    std::vector<ReportTable> tables;
    tables.push_back({QStringLiteral("营业额"), std::move(table)});
    return tables;
}

// ---- 车辆利用率 ----

struct VehicleUse
{
    QString plate, name, type;
    qint64 seconds = 0, cents = 0;
};

std::vector<ReportTable> utilisationReport(clsCurrentDb& db, const Dialect& d, const ReportOptions& o)
{
    const Period p = periodOf(o);
    const QDateTime now = o.now.isValid() ? o.now : currentDateTime();
    const QString t = d.time();
    // A returned contract counts while it overlaps the period; one still out runs until now.
    const QString returned =
        QStringLiteral("SELECT r.\"车牌ID\" AS plate, %1 AS secs, CASE WHEN r.\"归还日期\" < %2 THEN %3 ELSE 0 END "
                       "AS cents FROM \"汽车租赁信息\" r WHERE r.\"合同状态\" = ? AND r.\"归还日期\" >= %2 "
                       "AND r.\"租车时间\" < %2")
            .arg(d.secondsBetween(d.least(QStringLiteral("r.\"归还日期\""), t),
                                  d.greatest(QStringLiteral("r.\"租车时间\""), t)),
                 t, d.cents(QStringLiteral("r.\"实际租车费用\"")));
    // Found by their state alone (few are out at once): one that starts after the period
    // counts no second there.
    const QString open = QStringLiteral("SELECT r.\"车牌ID\", %1, 0 FROM \"汽车租赁信息\" r WHERE r.\"合同状态\" = ?")
                             .arg(d.secondsBetween(d.least(t, t), d.greatest(QStringLiteral("r.\"租车时间\""), t)));
    const RecordSet found = db.OpenRecordset(
        QStringLiteral(
            "SELECT v.\"车牌号码\", v.\"车辆名称\", v.\"车辆类型\", COALESCE(u.secs, 0), COALESCE(u.cents, 0) "
            "FROM \"车辆信息\" v LEFT JOIN (SELECT plate, SUM(secs) AS secs, SUM(cents) AS cents "
            "FROM (%1 UNION ALL %2) w GROUP BY plate) u ON u.plate = v.\"车牌号码\"")
            .arg(returned, open),
        {p.end, p.start, p.end, status::contractReturned, p.start, p.end, //
         now, p.end, p.start, status::contractOpen});
    std::vector<VehicleUse> cars;
    cars.reserve(static_cast<size_t>(found.RecordCount()));
    for (int r = 0; r < found.RecordCount(); ++r)
        cars.push_back({found.text(r, 0), found.text(r, 1), found.text(r, 2), std::llround(found.number(r, 3)),
                        centsAt(found, r, 4)});
    // The busiest first, the idle ones last; plates in code-point order where equal.
    std::sort(cars.begin(), cars.end(), [](const VehicleUse& a, const VehicleUse& b) {
        if (a.seconds != b.seconds)
            return a.seconds > b.seconds;
        return a.plate < b.plate;
    });

    const qint64 periodSeconds = p.seconds();
    RecordSet vehicles;
    const int plate = addText(vehicles, "车牌号码");
    const int name = addText(vehicles, "车辆名称");
    const int type = addText(vehicles, "车辆类型");
    const int hours = addText(vehicles, "出租小时");
    const int share = addText(vehicles, "利用率(%)");
    const int revenue = addNumber(vehicles, "营业额");
    vehicles.reserve(static_cast<int>(cars.size()));
    struct TypeUse
    {
        qint64 vehicles = 0, seconds = 0, cents = 0;
    };
    std::map<QString, TypeUse> byType;
    for (const VehicleUse& c : cars) {
        vehicles.appendText(plate, c.plate);
        vehicles.appendText(name, c.name);
        vehicles.appendText(type, c.type);
        vehicles.appendText(hours, hoursText(c.seconds));
        vehicles.appendText(share, percentText(c.seconds, periodSeconds));
        vehicles.appendNumber(revenue, amountOf(c.cents));
        vehicles.endRow();
        TypeUse& u = byType[c.type];
        ++u.vehicles;
        u.seconds += c.seconds;
        u.cents += c.cents;
    }

    std::vector<std::pair<QString, TypeUse>> typeRows(byType.begin(), byType.end());
    // Shares compared exactly: a/b > c/d as a*d > c*b.
    std::stable_sort(typeRows.begin(), typeRows.end(), [](const auto& a, const auto& b) {
        return a.second.seconds * b.second.vehicles > b.second.seconds * a.second.vehicles;
    });
    RecordSet types;
    const int typeName = addText(types, "车辆类型");
    const int count = addNumber(types, "车辆数");
    const int typeHours = addText(types, "出租小时");
    const int typeShare = addText(types, "利用率(%)");
    const int typeRevenue = addNumber(types, "营业额");
    for (const auto& [typeText, u] : typeRows) {
        types.appendText(typeName, typeText);
        types.appendNumber(count, static_cast<double>(u.vehicles));
        types.appendText(typeHours, hoursText(u.seconds));
        types.appendText(typeShare, percentText(u.seconds, periodSeconds * u.vehicles));
        types.appendNumber(typeRevenue, amountOf(u.cents));
        types.endRow();
    }
    std::vector<ReportTable> tables;
    tables.push_back({QStringLiteral("车辆"), std::move(vehicles)});
    tables.push_back({QStringLiteral("车辆类型"), std::move(types)});
    return tables;
}

// ---- 客户排行 ----

std::vector<ReportTable> customersReport(clsCurrentDb& db, const Dialect& d, const ReportOptions& o)
{
    const Period p = periodOf(o);
    const RecordSet found = db.OpenRecordset(
        QStringLiteral("SELECT r.\"客户ID\", COUNT(*), SUM(%1) FROM \"汽车租赁信息\" r WHERE r.\"合同状态\" = ? "
                       "AND r.\"归还日期\" >= %2 AND r.\"归还日期\" < %2 GROUP BY r.\"客户ID\"")
            .arg(d.cents(QStringLiteral("r.\"实际租车费用\"")), d.time()),
        {status::contractReturned, p.start, p.end});
    struct CustomerSum
    {
        QString customer;
        qint64 contracts = 0, cents = 0;
    };
    std::vector<CustomerSum> sums;
    sums.reserve(static_cast<size_t>(found.RecordCount()));
    for (int r = 0; r < found.RecordCount(); ++r)
        sums.push_back({found.text(r, 0), std::llround(found.number(r, 1)), centsAt(found, r, 2)});
    // Highest first; the order of ties does not depend on the engine's collation.
    std::sort(sums.begin(), sums.end(), [](const CustomerSum& a, const CustomerSum& b) {
        if (a.cents != b.cents)
            return a.cents > b.cents;
        if (a.contracts != b.contracts)
            return a.contracts > b.contracts;
        return a.customer < b.customer;
    });
    RecordSet table;
    const int rank = addNumber(table, "名次");
    const int customer = addText(table, "客户");
    const int count = addNumber(table, "合同数");
    const int revenue = addNumber(table, "营业额");
    table.reserve(static_cast<int>(sums.size()));
    for (size_t i = 0; i < sums.size(); ++i) {
        table.appendNumber(rank, static_cast<double>(i + 1));
        table.appendText(customer, sums[i].customer);
        table.appendNumber(count, static_cast<double>(sums[i].contracts));
        table.appendNumber(revenue, amountOf(sums[i].cents));
        table.endRow();
    }
    std::vector<ReportTable> tables;
    tables.push_back({QStringLiteral("客户排行"), std::move(table)});
    return tables;
}

} // namespace

std::vector<ReportTable> computeReport(clsCurrentDb& db, const ReportOptions& options)
{
    const Dialect d{db.engine()};
    switch (options.kind) {
    case ReportKind::Daily:
        return dailyReport(db, d, options);
    case ReportKind::Revenue:
        return revenueReport(db, d, options);
    case ReportKind::Utilisation:
        return utilisationReport(db, d, options);
    case ReportKind::Customers:
        return customersReport(db, d, options);
    }
    return {};
}

QString reportCaption(ReportKind kind)
{
    switch (kind) {
    case ReportKind::Daily:
        return QStringLiteral("日结");
    case ReportKind::Revenue:
        return QStringLiteral("营业额");
    case ReportKind::Utilisation:
        return QStringLiteral("车辆利用率");
    case ReportKind::Customers:
        return QStringLiteral("客户排行");
    }
    return QString();
}

std::optional<ReportKind> reportKindNamed(const QString& name)
{
    if (name == QLatin1String("daily"))
        return ReportKind::Daily;
    if (name == QLatin1String("revenue"))
        return ReportKind::Revenue;
    if (name == QLatin1String("utilisation"))
        return ReportKind::Utilisation;
    if (name == QLatin1String("customers"))
        return ReportKind::Customers;
    return std::nullopt;
}

std::optional<Bucket> bucketNamed(const QString& name)
{
    if (name == QLatin1String("day"))
        return Bucket::Day;
    if (name == QLatin1String("week"))
        return Bucket::Week;
    if (name == QLatin1String("month"))
        return Bucket::Month;
    return std::nullopt;
}

QString tableText(const RecordSet& records)
{
    const auto clean = [](QString value) {
        value.replace(QLatin1Char('\t'), QLatin1Char(' '));
        value.replace(QLatin1Char('\n'), QLatin1Char(' '));
        value.replace(QLatin1Char('\r'), QLatin1Char(' '));
        return value;
    };
    QStringList header;
    for (int c = 0; c < records.fieldCount(); ++c)
        header << clean(records.field(c).name);
    QString text = header.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (int r = 0; r < records.RecordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < records.fieldCount(); ++c)
            cells << clean(records.text(r, c));
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

QString reportText(const std::vector<ReportTable>& tables)
{
    QString text;
    for (size_t i = 0; i < tables.size(); ++i) {
        if (i > 0)
            text += QLatin1Char('\n');
        text += tableText(tables[i].records);
    }
    return text;
}

} // namespace reports
