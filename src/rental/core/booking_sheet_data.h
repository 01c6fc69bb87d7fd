#pragma once
// What the booking sheet (车辆排期) shows: the vehicles, grouped by type, and for a period the
// bars that overlap it: contracts out (their part past the planned return as overdue),
// bookings "预约", returned contracts, and cars in repair from now on. Only the rows that overlap
// the period are read (the times are indexed), so a sheet over ten years of contracts reads a
// few hundred rows.
#include "data/engine.h"
#include "data/record_set.h"

#include <QDateTime>
#include <QHash>
#include <QMetaType>
#include <QString>
#include <optional>
#include <vector>

class clsCurrentDb;

namespace rental {

struct SheetVehicle
{
    QString plate, name, type, state;
    QString branch; // on a sheet over every branch of a chain: where the car is now
};

enum class BarKind
{
    Open,        // a contract out ("出租"), up to its planned return
    Overdue,     // the same contract past its planned return: 超期未还, until it is back
    Reservation, // a booking "预约"
    Returned,    // a returned contract ("归还"), up to its return
    Repair       // the car is "维修": from now on
};

struct SheetBar
{
    BarKind kind = BarKind::Open;
    // The period as date keys (seconds from 1970-01-01 00:00 in the office's civil time, as
    // RecordSet keeps dates): laying out and comparing thousands of bars then needs no time zone.
    qint64 from = 0, to = 0;
    qint64 id = 0;    // the contract's or the booking's key; 0 for a repair
    QString number;   // 合同编号 or 预约编号
    QString customer; // 客户ID

    QDateTime fromTime() const { return RecordSet::dateTimeFrom(from); }
    QDateTime toTime() const { return RecordSet::dateTimeFrom(to); }
};

// Every vehicle whose type is `type` (empty: all), by type, then plate. Throws DbError.
std::vector<SheetVehicle> sheetVehicles(clsCurrentDb& db, const QString& type = QString());
// On a chain: the vehicles standing at that branch, or (nothing) those of every branch, each with
// its branch. Throws DbError.
std::vector<SheetVehicle> sheetVehiclesAt(clsCurrentDb& db, const QString& type, std::optional<qint64> branch);
// The vehicle types, in order. Throws DbError.
QStringList sheetVehicleTypes(clsCurrentDb& db);

// The bars overlapping [from, to), by plate, as of `now`. Throws DbError.
QHash<QString, std::vector<SheetBar>> sheetBars(clsCurrentDb& db, const QDateTime& from, const QDateTime& to,
                                                const QDateTime& now);

// The statements sheetBars runs, with their values, for a floor that runs them bare.
struct SheetQuery
{
    QString sql;
    QVariantList params;
};
std::vector<SheetQuery> sheetBarQueries(EngineKind engine, const QDateTime& from, const QDateTime& to,
                                        const QDateTime& now);

} // namespace rental

Q_DECLARE_METATYPE(rental::SheetBar)
