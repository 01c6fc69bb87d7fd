#pragma once
// The fleet over a period, as the counter asks about it: each car with its name, type and daily
// rate, and whether it is free from `from` to `to` or what is in the way (a booking, the open
// contract, a late return, a repair). One read of the cars, the bookings overlapping the period
// and the open contracts: a fleet of a thousand is answered at once.
#include <QDateTime>
#include <QString>
#include <vector>

class clsCurrentDb;

namespace rental {

struct CarForPeriod
{
    QString plate, name, type, state;
    double dailyRate = 0, weeklyRate = 0, deposit = 0;
    // Empty: free for the period. Otherwise what is in the way, as the clerk is told it.
    QString busy;
    bool free() const { return busy.isEmpty(); }
    // "京A12345 大众帕萨特 轿车 日租金 300 元 空闲" (or what is in the way instead of 空闲); an
    // empty name or type is left out.
    QString describe() const;
};

// Every car (of the type, when one is given), by type and plate. exceptBooking: a booking not to
// count (the one being changed). now: the clock, for an open contract past its return. Throws
// DbError.
std::vector<CarForPeriod> carsForPeriod(clsCurrentDb& db, const QDateTime& from, const QDateTime& to,
                                        const QDateTime& now, const QString& type = QString(),
                                        qint64 exceptBooking = 0);

} // namespace rental
