// 在押与待收: at one moment, the money the office holds for its customers and the rent it is
// owed. The received amount of each contract out then (rent and deposit taken at rent-out), the
// advance of each booking not yet picked up, cancelled or decided, and for each contract past its
// planned return the rent owed beyond what was taken: the rent over the period up to the moment (or
// the return, for a car back but not yet settled then) at
// the contract's agreed rates (its kept terms), with the overtime hours that rent does not pay
// for, less the rent taken at rent-out. By customer with a total, then each contract and booking.
#include "data/contract_terms_table.h"
#include "data/reservation_table.h"
#include "data/schema_names.h"
#include "data/session.h"
#include "rental/core/fee_computation.h"
#include "rental/core/overtime.h"
#include "rental/core/report_layer.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace reports::layer {

namespace {

struct Item
{
    QString kind, number, customer, vehicle;
    qint64 from = 0, due = 0; // date keys; due 0 for none
    qint64 held = 0, advance = 0, owed = 0;
};

struct CustomerSums
{
    qint64 contracts = 0, bookings = 0, late = 0, held = 0, advance = 0, owed = 0;
    void add(const Item& i)
    {
        if (i.kind == QStringLiteral("预约定金"))
            ++bookings;
        else
            ++contracts;
        if (i.owed > 0)
            ++late;
        held += i.held;
        advance += i.advance;
        owed += i.owed;
    }
};

qint64 toCents(double amount)
{
    return std::llround(amount * 100.0);
}

// The rent owed beyond what was taken for a contract past its planned return at the moment.
qint64 owedCents(clsCurrentDb& db, qint64 id, const QString& plate, const QString& customer, const QString& mode,
                 const QDateTime& start, const QDateTime& planned, const QDateTime& at, qint64 rentTaken)
{
    rental::DbFeeLookup today(db);
    const std::optional<ContractTerms> kept = readContractTerms(db, id);
    ContractTerms none;
    rental::KeptTermsLookup lookup(kept ? *kept : none, kept ? plate : QString(), kept ? customer : QString(), today);
    const rental::FeeResult fee = rental::computeFee({plate, customer, mode, start, at}, lookup);
    if (fee.status != rental::FeeStatus::Ok)
        return 0;
    const rental::RentalMode m = rental::modeOf(mode);
    const rental::LookupValue rate = lookup.overtimeRate(plate);
    const double hourly = rate ? rate->toDouble() : 0.0;
    const qint64 cents = toCents(fee.rent) + toCents(hourly * rental::suggestedOvertimeHours(m, start, planned, at));
    return std::max<qint64>(0, cents - rentTaken);
}

} // namespace

std::vector<ReportTable> holdingsReport(clsCurrentDb& db, const Dialect& d, const ReportOptions& o)
{
    const QDateTime at = nowOf(o);
    const qint64 atKey = RecordSet::dateKeyFrom(at);
    const QString t = d.time();
    std::vector<Item> items;

    // Out at the moment: rented out by then, and not settled by then (the kept terms' moment of
    // settlement, else the return date).
    // Three reads, each by an index: still out; settled since by the kept moment; settled since
    // by the return date where no moment was kept. The start is tested apart (+ keeps SQLite
    // from walking its index over every earlier contract).
    const QString start = d.sqlite() ? QStringLiteral("+r.\"租车时间\"") : QStringLiteral("r.\"租车时间\"");
    const QString here = d.contractHere(QStringLiteral("r"));
    const QString select =
        QStringLiteral("SELECT r.\"ID\", r.\"合同编号\", r.\"客户ID\", r.\"车牌ID\", r.\"租赁模式\", "
                       "r.\"租车时间\", r.\"还车时间\", %1, %2, r.\"归还日期\" ")
            .arg(d.cents(QStringLiteral("r.\"实收押金费用\"")), d.cents(QStringLiteral("r.\"租车费用\"")));
    const RecordSet out = db.OpenRecordset(
        select +
            QStringLiteral("FROM \"汽车租赁信息\" r WHERE r.\"合同状态\" = ? AND %1 <= %2%3 UNION ALL ")
                .arg(start, t, here) +
            select +
            QStringLiteral(
                "FROM \"合同条款\" k JOIN \"汽车租赁信息\" r ON r.\"ID\" = k.\"合同ID\" WHERE k.\"结算时间\" > %2 "
                "AND r.\"合同状态\" = ? AND %1 <= %2%3 UNION ALL ")
                .arg(start, t, here) +
            select +
            QStringLiteral("FROM \"汽车租赁信息\" r WHERE r.\"归还日期\" > %2 AND r.\"合同状态\" = ? AND %1 <= %2 "
                           "AND NOT EXISTS (SELECT 1 FROM \"合同条款\" k WHERE k.\"合同ID\" = r.\"ID\" "
                           "AND k.\"结算时间\" IS NOT NULL)%3")
                .arg(start, t, here),
        {status::contractOpen, at, at, status::contractReturned, at, at, status::contractReturned, at});
    for (int r = 0; r < out.RecordCount(); ++r) {
        Item i;
        i.kind = QStringLiteral("在押合同");
        i.number = out.text(r, 1);
        i.customer = out.text(r, 2);
        i.vehicle = out.text(r, 3);
        i.from = out.dateKey(r, 5);
        i.due = out.isNull(r, 6) ? 0 : out.dateKey(r, 6);
        i.held = centsAt(out, r, 7);
        // A car back before the moment but settled after it owes rent only up to its return.
        const bool back = !out.isNull(r, 9) && out.dateKey(r, 9) < atKey;
        const qint64 endKey = back ? out.dateKey(r, 9) : atKey;
        if (!out.isNull(r, 6) && i.due < endKey) {
            i.kind = QStringLiteral("超期合同");
            i.owed =
                owedCents(db, static_cast<qint64>(out.number(r, 0)), i.vehicle, i.customer, out.text(r, 4),
                          out.dateTime(r, 5), out.dateTime(r, 6), back ? out.dateTime(r, 9) : at, centsAt(out, r, 8));
        }
        items.push_back(i);
    }

    // Advances held: taken by then, and the booking neither picked up nor decided by then.
    const RecordSet booked = db.OpenRecordset(
        QStringLiteral("SELECT b.\"预约编号\", b.\"客户ID\", b.\"车牌ID\", b.\"取车时间\", b.\"还车时间\", %1 "
                       "FROM \"预约信息\" b LEFT JOIN \"汽车租赁信息\" r ON r.\"ID\" = b.\"合同ID\" "
                       "WHERE b.\"预付定金\" > 0 AND b.\"预约时间\" <= %2 AND (b.\"预约状态\" = ? "
                       "OR b.\"定金处理时间\" > %2 OR (b.\"预约状态\" = ? AND r.\"租车时间\" > %2))%3")
            .arg(d.cents(QStringLiteral("b.\"预付定金\"")), t, d.bookingHere(QStringLiteral("b"))),
        {at, reservation::booked, at, reservation::pickedUp, at});
    for (int r = 0; r < booked.RecordCount(); ++r) {
        Item i;
        i.kind = QStringLiteral("预约定金");
        i.number = booked.text(r, 0);
        i.customer = booked.text(r, 1);
        i.vehicle = booked.text(r, 2);
        i.from = booked.dateKey(r, 3);
        i.due = booked.dateKey(r, 4);
        i.advance = centsAt(booked, r, 5);
        items.push_back(i);
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.customer != b.customer)
            return a.customer < b.customer;
        if (a.from != b.from)
            return a.from < b.from;
        return a.number < b.number;
    });

    std::map<QString, CustomerSums> byCustomer;
    CustomerSums all;
    for (const Item& i : items) {
        byCustomer[i.customer].add(i);
        all.add(i);
    }
    TableBuilder customers(QStringLiteral("按客户"));
    const int customer = customers.text("客户");
    const int contracts = customers.number("在押合同数");
    const int held = customers.money("实收押金");
    const int late = customers.number("超期合同数");
    const int owed = customers.money("超期应收");
    const int bookings = customers.number("预约数");
    const int advance = customers.money("预付定金");
    const auto put = [&](const QString& name, const CustomerSums& s) {
        customers.putText(customer, name);
        customers.putNumber(contracts, static_cast<double>(s.contracts));
        customers.putCents(held, s.held);
        customers.putNumber(late, static_cast<double>(s.late));
        customers.putCents(owed, s.owed);
        customers.putNumber(bookings, static_cast<double>(s.bookings));
        customers.putCents(advance, s.advance);
        customers.endRow();
    };
    for (const auto& [name, s] : byCustomer)
        put(name, s);
    put(column::total, all);
    customers.markTotal();

    TableBuilder list(QStringLiteral("明细"));
    const int kind = list.text("类别");
    const int number = list.text("单号");
    const int who = list.text("客户");
    const int vehicle = list.text("车辆");
    const int from = list.date("开始");
    const int due = list.date("应还");
    const int itemHeld = list.money("实收押金");
    const int itemOwed = list.money("超期应收");
    const int itemAdvance = list.money("预付定金");
    for (const Item& i : items) {
        list.putText(kind, i.kind);
        list.putText(number, i.number);
        list.putText(who, i.customer);
        list.putText(vehicle, i.vehicle);
        list.putDate(from, i.from);
        if (i.due == 0)
            list.records().appendNull(due);
        else
            list.putDate(due, i.due);
        list.putCents(itemHeld, i.held);
        list.putCents(itemOwed, i.owed);
        list.putCents(itemAdvance, i.advance);
        list.endRow();
    }
    std::vector<ReportTable> tables;
    tables.push_back(customers.take());
    tables.push_back(list.take());
    return tables;
}

} // namespace reports::layer
