#pragma once
// The rent of one contract: from its mode, its period, the vehicle's rates and deposit and the
// customer's discount. Shared by the rental contract editor (planned period) and the return
// settlement (actual period). Amounts are doubles without rounding; every number in a summary
// text is written with plainNumber.
#include "rental/core/fee_lookup.h"

#include <QDateTime>
#include <QString>

namespace rental {

// "时间设置有误! 无法还车!": the end date lies before the start date.
QString badPeriodMessage();

struct FeeInput
{
    QString plate;    // 车辆信息.车牌号码
    QString customer; // viw客户信息.客户信息
    QString mode;     // "日租", "周租", "月租" or anything else
    QDateTime start;
    QDateTime end;
};

enum class FeeStatus
{
    Ok,
    BadPeriod,    // end date before start date: nothing looked up
    MissingValue, // a vehicle or customer value is there but null: no rent
    NoRow,        // the vehicle, the customer or the mode names nothing: no rent
};

struct FeeResult
{
    FeeStatus status = FeeStatus::Ok;
    QString message; // what to tell the operator when status is not Ok

    RentalMode mode = RentalMode::Unknown;
    qint64 dayDifference = 0; // calendar days from start to end, time of day ignored
    qint64 unitCount = 0;     // days, calendar weeks or calendar months, at least 1; 0 for an unknown mode
    qint64 weekendDays = 0;   // "日租" only: days charged at the weekend rate
    double undiscounted = 0;
    double discountRate = 0;
    double rent = 0; // discountRate * undiscounted
    double deposit = 0;
    double upFront = 0; // rent + deposit
    QString memberType;

    // Summary pieces. A value with no row behind it shows as an empty text.
    QString modePiece;     // empty for an unknown mode
    QString memberPiece;   // " 会员类型 : " + member type
    QString discountPiece; // "  打折率 " + rate + "  原金额 " + undiscounted + " 折扣后 " + rent
    QString depositPiece;  // "该车 押金 :" + deposit; empty until the deposit has been looked up
    // The contract editor's one-line summary.
    QString oneLine() const { return modePiece + memberPiece + discountPiece; }
};

// Calendar counts, time of day ignored.
qint64 dayDifference(const QDate& first, const QDate& second);
qint64 calendarWeeks(const QDate& first, const QDate& second);  // Sundays after first, up to second
qint64 calendarMonths(const QDate& first, const QDate& second); // month numbers apart

// The units the rent charges from start to end: days (0 counts as 1), calendar weeks or calendar
// months (0 counts as 1); 0 for an unknown mode.
qint64 rentUnits(RentalMode mode, const QDate& start, const QDate& end);

FeeResult computeFee(const FeeInput& input, FeeLookup& lookup);

} // namespace rental
