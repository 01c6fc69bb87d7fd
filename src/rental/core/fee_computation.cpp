#include "rental/core/fee_computation.h"

#include "common/utilities.h"

#include <cmath>

namespace rental {

namespace {

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// One looked-up amount: no row counts as 0 and shows as an empty text; a null stops the
// computation, since a silent 0 would rent the car out for nothing.
struct Amount
{
    bool noRow = false;
    bool null = false;
    double value = 0;

    QString shown() const { return noRow ? QString() : plainNumber(value); }
};

Amount amountOf(const LookupValue& v)
{
    Amount a;
    if (!v) {
        a.noRow = true;
        return a;
    }
    if (!v->isValid() || v->isNull()) {
        a.null = true;
        return a;
    }
    bool ok = false;
    const double d = v->toDouble(&ok);
    if (!ok || !std::isfinite(d)) {
        a.null = true;
        return a;
    }
    a.value = d;
    return a;
}

QString textOf(const LookupValue& v)
{
    if (!v || !v->isValid() || v->isNull())
        return QString();
    return v->toString();
}

QString missingRate(const QString& what)
{
    return QStringLiteral("该车没有设定%1, 无法计算租金!").arg(what);
}

} // namespace

QString badPeriodMessage()
{
    return QStringLiteral("时间设置有误! 无法还车!");
}

qint64 dayDifference(const QDate& first, const QDate& second)
{
    return first.daysTo(second);
}

qint64 calendarWeeks(const QDate& first, const QDate& second)
{
    // Julian day numbers: day n is a Sunday when n % 7 == 6, so floor((n + 1) / 7) Sundays
    // lie on or before day n.
    const auto sundaysUpTo = [](qint64 jd) { return floorDiv(jd + 1, 7); };
    return sundaysUpTo(second.toJulianDay()) - sundaysUpTo(first.toJulianDay());
}

qint64 calendarMonths(const QDate& first, const QDate& second)
{
    return (qint64(second.year()) * 12 + second.month()) - (qint64(first.year()) * 12 + first.month());
}

qint64 rentUnits(RentalMode mode, const QDate& start, const QDate& end)
{
    qint64 units = 0;
    switch (mode) {
    case RentalMode::Daily:
        units = dayDifference(start, end);
        break;
    case RentalMode::Weekly:
        units = calendarWeeks(start, end);
        break;
    case RentalMode::Monthly:
        units = calendarMonths(start, end);
        break;
    case RentalMode::Unknown:
        return 0;
    }
    return units == 0 ? 1 : units;
}

FeeResult computeFee(const FeeInput& input, FeeLookup& lookup)
{
    FeeResult r;
    const QDate start = input.start.date();
    const QDate end = input.end.date();
    r.mode = modeOf(input.mode);
    r.dayDifference = dayDifference(start, end);

    // 1. Period check.
    if (r.dayDifference < 0) {
        r.status = FeeStatus::BadPeriod;
        r.message = badPeriodMessage();
        return r;
    }

    // 2. Deposit. A vehicle, customer or mode that names nothing would price the contract at
    // 0 and hand the whole amount back at the return: refused instead.
    const Amount deposit = amountOf(lookup.deposit(input.plate));
    if (deposit.noRow) {
        r.status = FeeStatus::NoRow;
        r.message = QStringLiteral("没有车牌号码为 %1 的车辆, 无法计算租金!").arg(input.plate);
        return r;
    }
    if (deposit.null) {
        r.status = FeeStatus::MissingValue;
        r.message = missingRate(QStringLiteral("押金"));
        return r;
    }
    r.deposit = deposit.value;
    r.depositPiece = QStringLiteral("该车 押金 :") + deposit.shown();
    if (r.mode == RentalMode::Unknown) {
        r.status = FeeStatus::NoRow;
        r.message = QStringLiteral("租赁模式 %1 无法计算租金, 请选择日租、周租或月租!").arg(input.mode);
        return r;
    }

    // 3. and 4. The mode's rate and the undiscounted amount. An unknown mode has no rate column.
    if (r.mode != RentalMode::Unknown) {
        const Amount rate = amountOf(lookup.rate(input.plate, r.mode));
        if (rate.null) {
            r.status = FeeStatus::MissingValue;
            r.message = missingRate(rateColumn(r.mode));
            return r;
        }
        switch (r.mode) {
        case RentalMode::Daily: {
            const qint64 days = rentUnits(r.mode, start, end);
            r.unitCount = days;
            r.weekendDays = CountWeekendDays(start, end);
            const Amount weekend = amountOf(lookup.weekendRate(input.plate));
            if (weekend.null) {
                r.status = FeeStatus::MissingValue;
                r.message = missingRate(QStringLiteral("周末租金"));
                return r;
            }
            // A Saturday-to-Sunday rental counts 2 weekend days in 1 day: days - W is then
            // negative, and the formula is applied as it stands.
            r.undiscounted = double(r.weekendDays) * weekend.value + double(days - r.weekendDays) * rate.value;
            r.modePiece = input.mode + QStringLiteral(" 周末数 ") + QString::number(r.weekendDays) +
                          QStringLiteral(" 非周末数 ") + QString::number(days - r.weekendDays);
            break;
        }
        case RentalMode::Weekly:
        case RentalMode::Monthly: {
            const qint64 units = rentUnits(r.mode, start, end);
            r.unitCount = units;
            r.undiscounted = double(units) * rate.value;
            r.modePiece = input.mode + QStringLiteral(" 数 ") + QString::number(units);
            break;
        }
        case RentalMode::Unknown:
            break;
        }
    }

    // 6. Member type, shown only.
    const LookupValue memberType = lookup.memberType(input.customer);
    if (!memberType) {
        r.status = FeeStatus::NoRow;
        r.message = QStringLiteral("没有客户 %1, 无法计算租金!").arg(input.customer.trimmed());
        return r;
    }
    r.memberType = textOf(memberType);
    r.memberPiece = QStringLiteral(" 会员类型 : ") + r.memberType;

    // 7. Discount.
    const Amount discount = amountOf(lookup.discountRate(input.customer));
    if (discount.null) {
        r.status = FeeStatus::MissingValue;
        r.message = QStringLiteral("该客户的会员类型没有设定打折率, 无法计算租金!");
        return r;
    }
    r.discountRate = discount.value;
    r.rent = r.discountRate * r.undiscounted;

    // 8. Up front: rent and the vehicle's deposit.
    r.upFront = r.rent + r.deposit;

    r.discountPiece = QStringLiteral("  打折率 ") + discount.shown() + QStringLiteral("  原金额 ") +
                      plainNumber(r.undiscounted) + QStringLiteral(" 折扣后 ") + plainNumber(r.rent);
    return r;
}

} // namespace rental
