#include "rental/core/demo_counter.h"

#include "common/utilities.h"
#include "data/contract_terms_table.h"
#include "data/db_error.h"
#include "data/schema_names.h"
#include "data/session.h"
#include "rental/core/fee_computation.h"
#include "rental/core/fee_lookup.h"
#include "rental/core/one_way_fee.h"
#include "rental/core/paper_documents.h"
#include "rental/core/settlement.h"

namespace rental::demo {

CounterMoment::CounterMoment(const QString& clerk) : m_clerk(gUserName), m_clock(setClock({}))
{
    setClock(m_clock); // the clock in force, read by taking it and putting it back
    gUserName = clerk;
}

CounterMoment::~CounterMoment()
{
    setClock(m_clock);
    gUserName = m_clerk;
}

void CounterMoment::at(const QDateTime& moment)
{
    setClock([moment] { return moment; });
}

void mustSucceed(const ActionResult& result)
{
    if (!result.ok())
        throw DbError(QStringLiteral("演示数据未能建立: ") + result.message);
}

double dailyRent(clsCurrentDb& db, const QString& plate, const QString& customer, const QDateTime& from,
                 const QDateTime& to)
{
    DbFeeLookup lookup(db);
    return computeFee({plate, customer, modes::daily, from, to}, lookup).rent;
}

void settle(clsCurrentDb& db, qint64 id, const ContractValues& c, const QDateTime& back, double fuel, double fine,
            double overtimeHours, const QString& note, const std::optional<qint64>& where)
{
    const std::optional<ContractTerms> kept = readContractTerms(db, id);
    if (!kept)
        throw DbError(QStringLiteral("演示数据未能建立: 合同 %1 没有合同条款").arg(c.number));
    const std::optional<OneWayCharge> oneWay = oneWayCharge(db, id, where);
    if (!oneWay)
        throw DbError(QStringLiteral("演示数据未能建立: 合同 %1 找不到还车网点").arg(c.number));
    SettlementInput input;
    input.fee = {c.plate, c.customer, c.mode, c.start, back};
    input.received = c.received;
    input.fuel = fuel;
    input.fine = fine;
    input.overtimeHours = overtimeHours;
    input.oneWayFee = oneWay->fee;
    input.oneWayLine = oneWay->line;
    DbFeeLookup today(db);
    KeptTermsLookup agreed(*kept, c.plate, c.customer, today);
    const SettlementResult s = computeSettlement(input, agreed);
    if (s.status != FeeStatus::Ok)
        throw DbError(QStringLiteral("演示数据未能建立: ") + s.message);
    SettlementValues v;
    v.actualFee = s.actualFee;
    v.customer = c.customer;
    v.mode = c.mode;
    v.start = c.start;
    v.plannedReturn = c.plannedReturn;
    v.papers = c.papers;
    v.returnDate = back;
    v.fuel = fuel;
    v.fine = fine;
    v.overtimeHours = overtimeHours;
    v.note = note;
    v.units = double(s.fee.unitCount);
    v.weekendDays = double(s.fee.weekendDays);
    v.undiscounted = s.fee.undiscounted;
    v.rent = s.fee.rent;
    v.overtimeRate = s.overtimeRate;
    v.overtimeFee = s.overtimeFee;
    v.returnBranch = oneWay->actualReturn;
    v.oneWayFee = oneWay->fee;
    mustSucceed(settleContract(db, id, v));
}

} // namespace rental::demo
