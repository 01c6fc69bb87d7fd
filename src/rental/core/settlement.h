#pragma once
// The settlement of a returned vehicle: the rent over the actual period, the overtime by the
// hour, the extra charges, and whether change is due or a balance is to be paid, measured
// against what the customer actually paid at rent-out.
#include "rental/core/fee_computation.h"

#include <QStringList>

namespace rental {

struct SettlementInput
{
    FeeInput fee;             // fee.end is the actual return date (归还日期)
    double received = 0;      // the stored 实收押金费用: what the customer paid up front
    double fuel = 0;          // 加油费
    double fine = 0;          // 罚单
    double repair = 0;        // 维修费用
    double overtimeHours = 0; // 超时时间
    double other = 0;         // 其它费用
    // A one-way return (oneWayCharge): the fee and the line naming it; 0 and empty otherwise.
    double oneWayFee = 0;
    QString oneWayLine;
};

struct SettlementResult
{
    FeeStatus status = FeeStatus::Ok;
    QString message; // what to tell the operator when status is not Ok
    FeeResult fee;

    double overtimeRate = 0;
    double overtimeFee = 0; // overtimeRate * overtimeHours
    double extras = 0;      // other + repair + fine + fuel
    double oneWayFee = 0;   // 异地还车费
    double actualFee = 0;   // rent + extras + overtimeFee + oneWayFee (实际租车费用)
    double received = 0;

    // The summary, one line per step, beginning with an empty line.
    QStringList lines;
    QString summary() const { return lines.join(QStringLiteral("\r\n")); }
};

SettlementResult computeSettlement(const SettlementInput& input, FeeLookup& lookup);

} // namespace rental
