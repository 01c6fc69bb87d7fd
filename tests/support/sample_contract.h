#pragma once
// The one sample contract the tests rent out: a three-day daily rental, Friday to Monday in
// May 2008, with fixed figures (rent 810 on the rental tests' office, 5,810 received), so that
// only what a test varies (the number, the vehicle, the customer) differs.
#include "data/schema_names.h"
#include "rental/core/contract_actions.h"

#include <QDateTime>

inline rental::ContractValues sampleContract(const QString& number, const QString& plate, const QString& customer)
{
    rental::ContractValues c;
    c.number = number;
    c.plate = plate;
    c.customer = customer;
    c.mode = modes::daily;
    c.start = QDateTime(QDate(2008, 5, 2), QTime(10, 0));
    c.plannedReturn = QDateTime(QDate(2008, 5, 5), QTime(10, 0));
    c.papers = status::papersComplete;
    c.rent = 810;
    c.received = 5810;
    return c;
}

// The same contract whole weeks later (the same weekdays, so the same figures), going out after
// `after`: a car is on one contract at a time, so a car out again goes out after it came back.
inline rental::ContractValues sampleContractAfter(const QString& number, const QString& plate, const QString& customer,
                                                  const QDateTime& after)
{
    rental::ContractValues c = sampleContract(number, plate, customer);
    const qint64 weeks = c.start.daysTo(after) / 7 + 1;
    c.start = c.start.addDays(7 * weeks);
    c.plannedReturn = c.plannedReturn.addDays(7 * weeks);
    return c;
}

// Its settlement: back an hour after the planned return, with 150.5 of fuel, one hour over and
// a note; the actual fee as the test needs it.
inline rental::SettlementValues sampleSettlement(const rental::ContractValues& c, double actualFee)
{
    rental::SettlementValues s;
    s.actualFee = actualFee;
    s.customer = c.customer;
    s.mode = c.mode;
    s.start = c.start;
    s.plannedReturn = c.plannedReturn;
    s.papers = c.papers;
    s.returnDate = c.plannedReturn.addSecs(3600);
    s.fuel = 150.5;
    s.overtimeHours = 1;
    s.note = QStringLiteral("油箱未满");
    return s;
}
