#include "rental/core/due_branches.h"

#include "common/utilities.h"
#include "data/schema_names.h"
#include "data/session.h"
#include "rental/core/due_contracts.h"
#include "rental/core/due_reminders.h"

#include <QHash>
#include <QSet>

namespace rental {

namespace {

struct ContractBranches
{
    qint64 pickup = 0, dropOff = 0;
    QString pickupName;
};

// The branches of the contracts the list can hold: those still out, due back before tomorrow.
QHash<qint64, ContractBranches> dueContractBranches(clsCurrentDb& db, const QDateTime& tomorrow)
{
    const RecordSet rs = db.OpenRecordset(
        QStringLiteral(
            "select c.\"ID\",t.\"取车网点ID\",t.\"还车网点ID\",b.\"网点名称\" from \"汽车租赁信息\" c "
            "join \"合同条款\" t on t.\"合同ID\"=c.\"ID\" left join \"网点信息\" b on b.\"ID\"=t.\"取车网点ID\" "
            "where c.\"合同状态\"=? and c.\"还车时间\"<?"),
        {status::contractOpen, tomorrow});
    QHash<qint64, ContractBranches> found;
    for (int r = 0; r < rs.RecordCount(); ++r)
        found.insert(qint64(rs.number(r, 0)),
                     {qint64(rs.number(r, 1)), rs.isNull(r, 2) ? 0 : qint64(rs.number(r, 2)), rs.text(r, 3)});
    return found;
}

QHash<qint64, std::pair<qint64, QString>> bookingBranches(clsCurrentDb& db, const QDateTime& tomorrow)
{
    const RecordSet rs =
        db.OpenRecordset(QStringLiteral("select p.\"ID\",p.\"取车网点ID\",b.\"网点名称\" from \"预约信息\" p "
                                        "left join \"网点信息\" b on b.\"ID\"=p.\"取车网点ID\" where p.\"取车时间\"<?"),
                         {tomorrow});
    QHash<qint64, std::pair<qint64, QString>> found;
    for (int r = 0; r < rs.RecordCount(); ++r)
        found.insert(qint64(rs.number(r, 0)), {qint64(rs.number(r, 1)), rs.text(r, 2)});
    return found;
}

// The cars by plate: where they stand now.
QHash<QString, std::pair<qint64, QString>> carBranches(clsCurrentDb& db)
{
    const RecordSet rs = db.OpenRecordset(QStringLiteral(
        "select v.\"车牌号码\",n.\"当前网点ID\",b.\"网点名称\" from \"车辆信息\" v "
        "join \"车辆网点\" n on n.\"车辆ID\"=v.\"ID\" left join \"网点信息\" b on b.\"ID\"=n.\"当前网点ID\""));
    QHash<QString, std::pair<qint64, QString>> found;
    for (int r = 0; r < rs.RecordCount(); ++r)
        found.insert(rs.text(r, 0).trimmed(), {qint64(rs.number(r, 1)), rs.text(r, 2)});
    return found;
}

} // namespace

RecordSet dueListAtBranch(clsCurrentDb& db, const QDateTime& now, std::optional<qint64> branch)
{
    const RecordSet all = dueList(db, now);
    const QDateTime tomorrow(now.date().addDays(1), QTime(0, 0));
    const QHash<qint64, ContractBranches> contracts = dueContractBranches(db, tomorrow);
    const QHash<qint64, std::pair<qint64, QString>> bookings = bookingBranches(db, tomorrow);
    const QHash<QString, std::pair<qint64, QString>> cars = carBranches(db);

    RecordSet due;
    for (int c = 0; c < all.fieldCount(); ++c)
        due.addField(all.field(c).name, all.field(c).kind);
    const int branchColumn = branch ? -1 : due.addField(QString::fromUtf8(kDueBranchColumn), FieldKind::Text);
    const int id = all.fieldIndex(QStringLiteral("ID"));
    const int what = all.fieldIndex(QString::fromUtf8(kDueWhatColumn));
    const int booking = all.fieldIndex(QString::fromUtf8(kReservationIdColumn));
    const int plate = all.fieldIndex(QStringLiteral("车牌号码"));
    due.reserve(all.RecordCount());

    for (int r = 0; r < all.RecordCount(); ++r) {
        // Which branch the row belongs to, and whether it comes here from another.
        qint64 at = 0;
        QString atName;
        bool arriving = false;
        if (id >= 0 && !all.isNull(r, id)) {
            const ContractBranches b = contracts.value(qint64(all.number(r, id)));
            at = b.pickup;
            atName = b.pickupName;
            arriving = branch && b.pickup != *branch && b.dropOff == *branch;
        } else if (booking >= 0 && !all.isNull(r, booking)) {
            std::tie(at, atName) = bookings.value(qint64(all.number(r, booking)));
        } else if (plate >= 0 && !all.text(r, plate).trimmed().isEmpty()) {
            std::tie(at, atName) = cars.value(all.text(r, plate).trimmed());
        } else {
            // A customer's licence: customers are the chain's, reminded everywhere.
            at = branch.value_or(0);
        }
        if (branch && at != *branch && !arriving)
            continue;
        for (int c = 0; c < all.fieldCount(); ++c) {
            if (c == what && arriving)
                due.appendText(c, kReminderArrival + QStringLiteral(" (还车, 取车网点 %1)").arg(atName));
            else
                copyDueCell(all, r, c, due);
        }
        if (branchColumn >= 0)
            due.appendText(branchColumn, atName);
        due.endRow();
    }

    // The cars on their way here by transfer.
    const QString sql = QStringLiteral(
        "select v.\"车牌号码\",v.\"车辆名称\",r.\"出发时间\",b.\"网点名称\",d.\"网点名称\" from \"调车记录\" r "
        "join \"车辆信息\" v on v.\"ID\"=r.\"车辆ID\" left join \"网点信息\" b on b.\"ID\"=r.\"调出网点ID\" "
        "left join \"网点信息\" d on d.\"ID\"=r.\"调入网点ID\" where r.\"调车状态\"=?%1 order by r.\"出发时间\"");
    const RecordSet transfers =
        branch ? db.OpenRecordset(sql.arg(QStringLiteral(" and r.\"调入网点ID\"=?")), {QStringLiteral("在途"), *branch})
               : db.OpenRecordset(sql.arg(QString()), {QStringLiteral("在途")});
    const int name = all.fieldIndex(QStringLiteral("车辆名称"));
    for (int r = 0; r < transfers.RecordCount(); ++r) {
        for (int c = 0; c < all.fieldCount(); ++c) {
            if (c == plate)
                due.appendText(c, transfers.text(r, 0));
            else if (c == name)
                due.appendText(c, transfers.text(r, 1));
            else if (c == what)
                due.appendText(c, kReminderArrival +
                                      QStringLiteral(" (调车, %1 从 %2 调出)")
                                          .arg(formatDateTime(transfers.dateTime(r, 2)), transfers.text(r, 3)));
            else if (c == all.fieldIndex(QString::fromUtf8(kHoursLateColumn)))
                due.appendNumber(c, 0);
            else
                due.appendNull(c);
        }
        if (branchColumn >= 0)
            due.appendText(branchColumn, transfers.text(r, 4));
        due.endRow();
    }
    return due;
}

} // namespace rental
