#include "rental/core/due_contracts.h"

#include "rental/core/due_reminders.h"

#include "data/schema_names.h"
#include "data/session.h"
#include "rental/core/fitness.h"
#include "rental/core/overtime.h"

namespace rental {

namespace {

// The query view already joins each contract to its vehicle and its customer.
const QString kDueQuery = QStringLiteral(
    "select \"ID\",\"合同编号\",\"车牌号码\",\"车辆名称\",\"客户名称\",\"电话\",\"租车时间\",\"还车时间\" "
    "from \"vFind\" where \"合同状态\"=? and \"还车时间\" < ? order by \"还车时间\" desc, \"ID\" desc");

} // namespace

void copyDueCell(const RecordSet& from, int row, int column, RecordSet& to)
{
    if (from.isNull(row, column)) {
        to.appendNull(column);
        return;
    }
    switch (from.field(column).kind) {
    case FieldKind::Number:
        to.appendNumber(column, from.number(row, column));
        break;
    case FieldKind::Date:
        to.appendDate(column, from.dateKey(row, column));
        break;
    default: {
        const std::string_view bytes = from.utf8(row, column);
        to.appendText(column, bytes.data(), bytes.size());
    }
    }
}

RecordSet dueContracts(clsCurrentDb& db, const QDateTime& now)
{
    // Today or earlier: before the coming midnight.
    const QDateTime tomorrow(now.date().addDays(1), QTime(0, 0));
    const RecordSet found = db.OpenRecordset(kDueQuery, {status::contractOpen, tomorrow});

    RecordSet due;
    for (int c = 0; c < found.fieldCount(); ++c)
        due.addField(found.field(c).name, found.field(c).kind);
    const int hours = due.addField(QString::fromUtf8(kHoursLateColumn), FieldKind::Number);
    const int planned = found.fieldIndex(QStringLiteral("还车时间"));
    due.reserve(found.RecordCount());
    for (int r = 0; r < found.RecordCount(); ++r) {
        for (int c = 0; c < found.fieldCount(); ++c)
            copyDueCell(found, r, c, due);
        due.appendNumber(hours, found.isNull(r, planned) ? 0 : wholeHoursLate(found.dateTime(r, planned), now));
        due.endRow();
    }
    return due;
}

RecordSet dueList(clsCurrentDb& db, const QDateTime& now)
{
    const RecordSet reminders = dueReminders(db, now);
    const std::vector<FitnessDue> ending = fitnessDue(db, now.date());
    RecordSet due;
    for (int c = 0; c < reminders.fieldCount(); ++c)
        due.addField(reminders.field(c).name, reminders.field(c).kind);
    const int what = due.fieldIndex(QString::fromUtf8(kDueWhatColumn));
    due.reserve(reminders.RecordCount() + static_cast<int>(ending.size()));
    const auto text = [&due](int column, const QString& value) { due.appendText(column, value); };
    for (int r = 0; r < reminders.RecordCount(); ++r) {
        for (int c = 0; c < reminders.fieldCount(); ++c)
            copyDueCell(reminders, r, c, due);
        due.endRow();
    }
    const auto column = [&due](const char* name) { return due.fieldIndex(QString::fromUtf8(name)); };
    for (const FitnessDue& e : ending) {
        for (int c = 0; c < reminders.fieldCount(); ++c) {
            if (c == what)
                text(c, e.what);
            else if (c == column("车牌号码"))
                text(c, e.plate);
            else if (c == column("车辆名称"))
                text(c, e.vehicleName);
            else if (c == column("客户名称"))
                text(c, e.customerName);
            else if (c == column("电话"))
                text(c, e.phone);
            else if (c == column("还车时间"))
                due.appendDate(c, RecordSet::dateKeyFrom(QDateTime(e.date, QTime(0, 0))));
            else if (c == column(kHoursLateColumn))
                due.appendNumber(c, 0);
            else
                due.appendNull(c);
        }
        due.endRow();
    }
    return due;
}

namespace {
std::optional<RecordSet>& offered()
{
    static std::optional<RecordSet> rows;
    return rows;
}
} // namespace

void offerDueContracts(RecordSet rows)
{
    offered() = std::move(rows);
}

std::optional<RecordSet> takeOfferedDueContracts()
{
    std::optional<RecordSet> rows = std::move(offered());
    offered().reset();
    return rows;
}

} // namespace rental
