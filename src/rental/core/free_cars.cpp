#include "rental/core/free_cars.h"

#include "common/utilities.h"
#include "data/reservation_table.h"
#include "data/schema_names.h"
#include "data/session.h"

#include <QHash>
#include <QStringList>

namespace rental {

QString CarForPeriod::describe() const
{
    QStringList parts{plate, name, type, QStringLiteral("日租金 %1 元").arg(plainNumber(dailyRate)),
                      free() ? QStringLiteral("空闲") : busy};
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

std::vector<CarForPeriod> carsForPeriod(clsCurrentDb& db, const QDateTime& from, const QDateTime& to,
                                        const QDateTime& now, const QString& type, qint64 exceptBooking)
{
    QString sql =
        QStringLiteral("select \"车牌号码\",\"车辆名称\",\"车辆类型\",\"汽车状态\",\"日租金\",\"周租金\",\"押金\" from "
                       "\"车辆信息\" where \"车牌号码\"<>''");
    QVariantList params;
    if (!type.isEmpty()) {
        sql += QStringLiteral(" and \"车辆类型\"=?");
        params << type;
    }
    sql += QStringLiteral(" order by COALESCE(\"车辆类型\",''), \"车牌号码\"");
    const RecordSet cars = db.OpenRecordset(sql, params);

    QHash<QString, QString> busy;
    // The open contracts: one still out past its planned return is in the way of every period.
    const RecordSet open = db.OpenRecordset(
        QStringLiteral(
            "select \"车牌ID\",\"合同编号\",\"租车时间\",\"还车时间\" from \"汽车租赁信息\" where \"合同状态\"=?"),
        {status::contractOpen});
    for (int r = 0; r < open.RecordCount(); ++r) {
        const QDateTime planned = open.dateTime(r, 3);
        if (planned < now)
            busy.insert(
                open.text(r, 0),
                QStringLiteral("超期未还 (合同编号 %1, 应于 %2 还车)").arg(open.text(r, 1), formatDateTime(planned)));
        else if (open.dateTime(r, 2) < to && from < planned)
            busy.insert(open.text(r, 0),
                        QStringLiteral("租出至 %1 (合同编号 %2)").arg(formatDateTime(planned), open.text(r, 1)));
    }
    const RecordSet booked = db.OpenRecordset(
        QStringLiteral(
            "select \"车牌ID\",\"预约编号\",\"取车时间\",\"还车时间\" from \"预约信息\" where \"预约状态\"=? and "
            "\"还车时间\">? and \"取车时间\"<? and \"ID\"<>? order by \"取车时间\""),
        {reservation::booked, from, to, exceptBooking});
    for (int r = 0; r < booked.RecordCount(); ++r) {
        if (!busy.contains(booked.text(r, 0)))
            busy.insert(booked.text(r, 0), QStringLiteral("已被预约 %1 至 %2 (预约编号 %3)")
                                               .arg(formatDateTime(booked.dateTime(r, 2)),
                                                    formatDateTime(booked.dateTime(r, 3)), booked.text(r, 1)));
    }

    std::vector<CarForPeriod> list;
    list.reserve(cars.RecordCount());
    for (int r = 0; r < cars.RecordCount(); ++r) {
        CarForPeriod car{cars.text(r, 0),   cars.text(r, 1),   cars.text(r, 2),   cars.text(r, 3),
                         cars.number(r, 4), cars.number(r, 5), cars.number(r, 6), {}};
        car.busy = busy.value(car.plate);
        if (car.busy.isEmpty() && car.state == status::vehicleRepair)
            car.busy = QStringLiteral("维修中");
        list.push_back(std::move(car));
    }
    return list;
}

} // namespace rental
