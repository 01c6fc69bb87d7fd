#include "rental/core/due_reminders.h"

#include "data/reservation_table.h"
#include "data/schema.h"
#include "data/session.h"
#include "rental/core/due_contracts.h"
#include "rental/core/overtime.h"

namespace rental {

namespace {

// The booking's car and customer as the contracts' rows show them.
QString bookingsDue()
{
    const QString customer = customerTextOf(QStringLiteral("c"));
    return QStringLiteral(
               "select p.\"ID\", p.\"预约编号\", p.\"车牌ID\", (select v.\"车辆名称\" from \"车辆信息\" v where "
               "v.\"车牌号码\" = p.\"车牌ID\" order by v.\"ID\" limit 1), (select c.\"客户名称\" from \"客户信息\" c "
               "where %1 = p.\"客户ID\" limit 1), (select c.\"电话\" from \"客户信息\" c where %1 = p.\"客户ID\" "
               "limit 1), p.\"取车时间\", p.\"还车时间\", (select k.\"合同编号\" from \"汽车租赁信息\" k where "
               "k.\"车牌ID\" = p.\"车牌ID\" and k.\"合同状态\" = '出租' limit 1) from \"预约信息\" p where "
               "p.\"预约状态\" = ? and "
               "p.\"取车时间\" < ? order by p.\"取车时间\", p.\"ID\"")
        .arg(customer);
}

void copyCell(const RecordSet& from, int row, int column, RecordSet& to, int into)
{
    if (from.isNull(row, column)) {
        to.appendNull(into);
        return;
    }
    switch (from.field(column).kind) {
    case FieldKind::Number:
        to.appendNumber(into, from.number(row, column));
        break;
    case FieldKind::Date:
        to.appendDate(into, from.dateKey(row, column));
        break;
    default:
        to.appendText(into, from.text(row, column));
    }
}

} // namespace

QString notBackNote(const QString& contractNumber)
{
    return QStringLiteral(" (车未还, 合同编号 %1)").arg(contractNumber);
}

RecordSet dueReminders(clsCurrentDb& db, const QDateTime& now)
{
    const RecordSet contracts = dueContracts(db, now);
    const QDateTime tomorrow(now.date().addDays(1), QTime(0, 0));
    const RecordSet bookings = db.OpenRecordset(bookingsDue(), {reservation::booked, tomorrow});

    // The contracts' columns, then the two of the reminders.
    RecordSet all;
    const int columns = contracts.fieldCount();
    for (int c = 0; c < columns; ++c)
        all.addField(contracts.field(c).name, contracts.field(c).kind);
    const int what = all.addField(QString::fromUtf8(kReminderColumn), FieldKind::Text);
    const int key = all.addField(QString::fromUtf8(kReservationIdColumn), FieldKind::Number);
    all.reserve(contracts.RecordCount() + bookings.RecordCount());
    for (int r = 0; r < contracts.RecordCount(); ++r) {
        for (int c = 0; c < columns; ++c)
            copyCell(contracts, r, c, all, c);
        all.appendText(what, kReminderReturn);
        all.appendNull(key);
        all.endRow();
    }
    // A booking's row: its number where a contract's stands, its pickup and planned return as
    // the period, and the hours since a missed pickup as the hours late.
    const int hours = all.fieldIndex(QString::fromUtf8(kHoursLateColumn));
    for (int r = 0; r < bookings.RecordCount(); ++r) {
        all.appendNull(0);
        for (int c = 1; c < 8; ++c)
            copyCell(bookings, r, c, all, c);
        const QDateTime pickup = bookings.dateTime(r, 6);
        all.appendNumber(hours, pickup < now ? wholeHoursLate(pickup, now) : 0);
        // The car the customer is to take is still out on a contract: the counter must know.
        const QString word = pickup < now ? kReminderNoShow : kReminderPickup;
        all.appendText(what, bookings.isNull(r, 8) ? word : word + notBackNote(bookings.text(r, 8)));
        all.appendNumber(key, bookings.number(r, 0));
        all.endRow();
    }
    return all;
}

} // namespace rental
