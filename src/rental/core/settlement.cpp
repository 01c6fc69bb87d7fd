#include "rental/core/settlement.h"

#include "common/amounts.h"
#include "common/utilities.h"

#include <cmath>

namespace rental {

SettlementResult computeSettlement(const SettlementInput& input, FeeLookup& lookup)
{
    SettlementResult s;
    s.received = input.received;
    s.fee = computeFee(input.fee, lookup);
    if (s.fee.status != FeeStatus::Ok) {
        s.status = s.fee.status;
        s.message = s.fee.message;
        return s;
    }
    s.lines << QString();
    if (!s.fee.modePiece.isEmpty())
        s.lines << s.fee.modePiece;
    s.lines << s.fee.memberPiece << s.fee.discountPiece;

    // Overtime. No vehicle row reads as 0; a rate that is not set only matters when hours
    // are charged.
    const LookupValue rate = lookup.overtimeRate(input.fee.plate);
    QString rateText;
    if (rate && rate->isValid() && !rate->isNull()) {
        bool ok = false;
        const double value = rate->toDouble(&ok);
        if (ok && std::isfinite(value)) {
            s.overtimeRate = value;
            rateText = plainNumber(value);
        } else if (input.overtimeHours != 0) {
            s.status = FeeStatus::MissingValue;
        }
    } else if (rate && input.overtimeHours != 0) {
        s.status = FeeStatus::MissingValue;
    }
    if (s.status != FeeStatus::Ok) {
        s.message = QStringLiteral("该车没有设定超时费用, 无法计算超时费用!");
        s.lines.clear();
        return s;
    }
    s.overtimeFee = s.overtimeRate * input.overtimeHours;
    s.lines << QStringLiteral(" 超时费用每小时为 ") + rateText + QStringLiteral(" 合计 :") + plainNumber(s.overtimeFee);

    s.extras = input.other + input.repair + input.fine + input.fuel;
    s.oneWayFee = input.oneWayFee;
    if (!input.oneWayLine.isEmpty())
        s.lines << QLatin1Char(' ') + input.oneWayLine;
    s.actualFee = s.fee.rent + s.extras + s.overtimeFee + s.oneWayFee;
    s.lines << QStringLiteral("实际租车费用 ") + plainNumber(s.actualFee);

    const int order = compareAmounts(s.actualFee, s.received);
    if (order < 0)
        s.lines << QStringLiteral(" 计算押金费用  应该: 找零 ") + plainNumber(s.received - s.actualFee);
    if (order > 0)
        s.lines << QStringLiteral(" 计算押金费用  应该: 补齐差价 ") + plainNumber(s.actualFee - s.received);
    if (order == 0)
        s.lines << QStringLiteral(" 计算押金费用  和实际租金相等! ");
    return s;
}

} // namespace rental
