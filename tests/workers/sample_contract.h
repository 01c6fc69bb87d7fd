#pragma once
// The contract the reliability workers and their tests rent out: a three-day daily rental
// whose figures are fixed, so that only who gets the vehicle varies.
#include "data/schema_names.h"
#include "rental/core/contract_actions.h"

#include <QDateTime>

namespace workers {

inline rental::ContractValues sampleContract(const QString& number, const QString& plate, const QString& customer)
{
    rental::ContractValues c;
    c.number = number;
    c.plate = plate;
    c.customer = customer;
    c.mode = modes::daily;
    c.start = QDateTime(QDate(2024, 5, 6), QTime(9, 0));
    c.plannedReturn = c.start.addDays(3);
    c.papers = status::papersComplete;
    c.rent = 450;
    c.received = 2450;
    return c;
}

} // namespace workers
