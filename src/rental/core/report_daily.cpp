// 日结: the cash that moved through the till on one day, each movement on the day it moved.
//   定金收款  a booking's advance, when the booking was made;
//   定金退还  the part of an advance given back, when its booking was cancelled or not come for;
//   定金没收  the same moment for an advance kept (the part given back, usually nothing);
//   租车收款  at rent-out, what was taken beyond the booking's advance;
//   还车补收 / 还车退款  the balance taken or the change given at the settlement, at the moment
//             it was made (结算时间 of the kept terms), not at the return date typed.
#include "data/action_log.h"
#include "data/reservation_table.h"
#include "data/schema_names.h"
#include "data/session.h"
#include "rental/core/contract_clerk.h"
#include "rental/core/report_layer.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>

namespace reports::layer {

namespace {

// The words of a booking's advance fate (定金处理).
const QString kFateReturned = QStringLiteral("退还");
const QString kFateKept = QStringLiteral("没收");

enum class Kind
{
    Advance,
    AdvanceReturned,
    AdvanceKept,
    Received,
    Balance,
    Change
};

QString kindText(Kind k)
{
    switch (k) {
    case Kind::Advance:
        return QStringLiteral("定金收款");
    case Kind::AdvanceReturned:
        return QStringLiteral("定金退还");
    case Kind::AdvanceKept:
        return QStringLiteral("定金没收");
    case Kind::Received:
        return QStringLiteral("租车收款");
    case Kind::Balance:
        return QStringLiteral("还车补收");
    case Kind::Change:
        return QStringLiteral("还车退款");
    }
    return QString();
}

struct Movement
{
    qint64 at = 0; // a record set date key
    QString number, customer, vehicle, clerk;
    Kind kind = Kind::Received;
    qint64 cents = 0; // into the till positive, out of it negative
    qint64 kept = 0;  // an advance's part kept (no cash moves for it)
};

struct ClerkTotals
{
    qint64 advances = 0, received = 0, balances = 0, change = 0, returned = 0, kept = 0;
    qint64 net() const { return advances + received + balances - change - returned; }
    void add(const Movement& m)
    {
        switch (m.kind) {
        case Kind::Advance:
            advances += m.cents;
            break;
        case Kind::AdvanceReturned:
        case Kind::AdvanceKept:
            returned -= m.cents;
            kept += m.kept;
            break;
        case Kind::Received:
            received += m.cents;
            break;
        case Kind::Balance:
            balances += m.cents;
            break;
        case Kind::Change:
            change -= m.cents;
            break;
        }
    }
};

QString clerkOr(const QString& name)
{
    return name.trimmed().isEmpty() ? kNoClerk : name;
}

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

void advances(clsCurrentDb& db, const Dialect& d, const Period& p, std::vector<Movement>& out)
{
    const RecordSet taken = db.OpenRecordset(
        QStringLiteral(
            "SELECT b.\"预约编号\", b.\"预约时间\", b.\"客户ID\", b.\"车牌ID\", %1, b.\"管理员\" "
            "FROM \"预约信息\" b WHERE b.\"预约时间\" >= %2 AND b.\"预约时间\" < %2 AND b.\"预付定金\" > 0%3")
            .arg(d.cents(QStringLiteral("b.\"预付定金\"")), d.time(), d.bookingHere(QStringLiteral("b"))),
        {p.start, p.end});
    for (int r = 0; r < taken.RecordCount(); ++r) {
        Movement m;
        m.number = taken.text(r, 0);
        m.at = taken.dateKey(r, 1);
        m.customer = taken.text(r, 2);
        m.vehicle = taken.text(r, 3);
        m.kind = Kind::Advance;
        m.cents = centsAt(taken, r, 4);
        m.clerk = clerkOr(taken.text(r, 5));
        out.push_back(m);
    }

    // The fate's amount is the part its word names; the rest of the advance goes the other way.
    const RecordSet decided = db.OpenRecordset(
        QStringLiteral("SELECT b.\"预约编号\", b.\"定金处理时间\", b.\"客户ID\", b.\"车牌ID\", b.\"定金处理\", %1, %2, "
                       "b.\"定金处理人\" FROM \"预约信息\" b WHERE b.\"定金处理时间\" >= %3 "
                       "AND b.\"定金处理时间\" < %3 AND b.\"预付定金\" > 0%4")
            .arg(d.cents(QStringLiteral("b.\"预付定金\"")), d.cents(QStringLiteral("b.\"定金处理金额\"")), d.time(),
                 d.bookingHere(QStringLiteral("b"))),
        {p.start, p.end});
    for (int r = 0; r < decided.RecordCount(); ++r) {
        const qint64 advance = centsAt(decided, r, 5);
        const qint64 named = std::clamp<qint64>(centsAt(decided, r, 6), 0, advance);
        const bool kept = decided.text(r, 4) == kFateKept;
        if (!kept && decided.text(r, 4) != kFateReturned)
            continue;
        Movement m;
        m.number = decided.text(r, 0);
        m.at = decided.dateKey(r, 1);
        m.customer = decided.text(r, 2);
        m.vehicle = decided.text(r, 3);
        m.kind = kept ? Kind::AdvanceKept : Kind::AdvanceReturned;
        m.kept = kept ? named : advance - named;
        m.cents = -(advance - m.kept);
        m.clerk = clerkOr(decided.text(r, 7));
        out.push_back(m);
    }
}

void rentOuts(clsCurrentDb& db, const Dialect& d, const Period& p, std::vector<Movement>& out)
{
    // Made on the day: the contract number starts with the time it was made (yyyyMMddhhmmss).
    // A booking's advance, taken on the day of the booking, is in the received amount.
    const rental::SqlPart clerk = rental::contractClerk(QStringLiteral("r.\"ID\""), actionlog::rentedOut);
    QVariantList params = clerk.params;
    params << p.start.toString(QStringLiteral("yyyyMMdd")) << p.end.toString(QStringLiteral("yyyyMMdd"));
    const RecordSet made = db.OpenRecordset(
        QStringLiteral("SELECT r.\"合同编号\", r.\"租车时间\", r.\"客户ID\", r.\"车牌ID\", %1, %2, "
                       "(SELECT %3 FROM \"预约信息\" b WHERE b.\"合同ID\" = r.\"ID\") FROM \"汽车租赁信息\" r "
                       "WHERE r.\"合同编号\" >= ? AND r.\"合同编号\" < ?%4")
            .arg(d.cents(QStringLiteral("r.\"实收押金费用\"")), clerk.sql, d.cents(QStringLiteral("b.\"预付定金\"")),
                 d.contractHere(QStringLiteral("r"))),
        params);
    for (int r = 0; r < made.RecordCount(); ++r) {
        Movement m;
        m.number = made.text(r, 0);
        if (!numberTime(made.utf8(r, 0), &m.at))
            m.at = made.isNull(r, 1) ? 0 : made.dateKey(r, 1);
        m.customer = made.text(r, 2);
        m.vehicle = made.text(r, 3);
        m.kind = Kind::Received;
        m.cents = centsAt(made, r, 4) - centsAt(made, r, 6);
        m.clerk = clerkOr(made.text(r, 5));
        if (m.cents != 0 || made.isNull(r, 6))
            out.push_back(m);
    }
}

void settlements(clsCurrentDb& db, const Dialect& d, const Period& p, std::vector<Movement>& out)
{
    // Settled on the day by the kept terms' moment; a contract settled before that moment was
    // kept, by its return date.
    const rental::SqlPart clerk = rental::contractClerk(QStringLiteral("r.\"ID\""), actionlog::settled);
    const QString select = QStringLiteral("SELECT r.\"合同编号\", %1, r.\"客户ID\", r.\"车牌ID\", %2, %3, %4 ")
                               .arg(QStringLiteral("%1"), d.cents(QStringLiteral("r.\"实收押金费用\"")),
                                    d.cents(QStringLiteral("r.\"实际租车费用\"")), clerk.sql);
    const QString t = d.time();
    QVariantList params = clerk.params;
    params << status::contractReturned << p.start << p.end;
    params += clerk.params;
    params << status::contractReturned << p.start << p.end;
    const RecordSet settled = db.OpenRecordset(
        select.arg(QStringLiteral("k.\"结算时间\"")) +
            QStringLiteral("FROM \"合同条款\" k JOIN \"汽车租赁信息\" r ON r.\"ID\" = k.\"合同ID\" "
                           "WHERE r.\"合同状态\" = ? AND k.\"结算时间\" >= %1 AND k.\"结算时间\" < %1%2 UNION ALL ")
                .arg(t, d.contractHere(QStringLiteral("r"))) +
            select.arg(QStringLiteral("r.\"归还日期\"")) +
            QStringLiteral("FROM \"汽车租赁信息\" r WHERE r.\"合同状态\" = ? AND r.\"归还日期\" >= %1 "
                           "AND r.\"归还日期\" < %1 AND NOT EXISTS (SELECT 1 FROM \"合同条款\" k "
                           "WHERE k.\"合同ID\" = r.\"ID\" AND k.\"结算时间\" IS NOT NULL)%2")
                .arg(t, d.contractHere(QStringLiteral("r"))),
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
        m.kind = difference > 0 ? Kind::Balance : Kind::Change;
        m.cents = difference;
        m.clerk = clerkOr(settled.text(r, 6));
        out.push_back(m);
    }
}

} // namespace

std::vector<ReportTable> dailyReport(clsCurrentDb& db, const Dialect& d, const ReportOptions& o)
{
    const Period p = periodOf(o);
    std::vector<Movement> movements;
    advances(db, d, p, movements);
    rentOuts(db, d, p, movements);
    settlements(db, d, p, movements);
    if (!o.clerk.isEmpty())
        std::erase_if(movements, [&](const Movement& m) { return m.clerk != o.clerk; });
    std::sort(movements.begin(), movements.end(), [](const Movement& a, const Movement& b) {
        if (a.at != b.at)
            return a.at < b.at;
        if (a.kind != b.kind)
            return a.kind < b.kind;
        return a.number < b.number;
    });

    TableBuilder list(QStringLiteral("收支明细"));
    const int at = list.date("时间");
    const int number = list.text("单号");
    const int customer = list.text("客户");
    const int vehicle = list.text("车辆");
    const int kind = list.text("类别");
    const int amount = list.money("金额");
    const int clerk = list.text("经办人");
    std::map<QString, ClerkTotals> byClerk;
    ClerkTotals total;
    for (const Movement& m : movements) {
        list.putDate(at, m.at);
        list.putText(number, m.number);
        list.putText(customer, m.customer);
        list.putText(vehicle, m.vehicle);
        list.putText(kind, kindText(m.kind));
        list.putCents(amount, m.cents);
        list.putText(clerk, m.clerk);
        list.endRow();
        byClerk[m.clerk].add(m);
        total.add(m);
    }

    TableBuilder totals(QStringLiteral("按经办人合计"));
    const int who = totals.text("经办人");
    const int advanced = totals.money("定金收款");
    const int received = totals.money("租车收款");
    const int balances = totals.money("还车补收");
    const int change = totals.money("还车退款");
    const int returned = totals.money("定金退还");
    const int net = totals.money("应点现金");
    const int kept = totals.money("没收定金");
    const auto addTotals = [&](const QString& name, const ClerkTotals& t) {
        totals.putText(who, name);
        totals.putCents(advanced, t.advances);
        totals.putCents(received, t.received);
        totals.putCents(balances, t.balances);
        totals.putCents(change, t.change);
        totals.putCents(returned, t.returned);
        totals.putCents(net, t.net());
        totals.putCents(kept, t.kept);
        totals.endRow();
    };
    for (const auto& [name, t] : byClerk)
        addTotals(name, t);
    addTotals(column::total, total);
    totals.markTotal();
    std::vector<ReportTable> tables;
    tables.push_back(list.take());
    tables.push_back(totals.take());
    return tables;
}

} // namespace reports::layer
