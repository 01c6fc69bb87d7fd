#pragma once
// What the demo office and the demo chain share: the counter's clock and clerk at the moment
// each contract was made, and the rent-out's and settlement's own pricing.
#include "rental/core/contract_actions.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

class clsCurrentDb;

namespace rental::demo {

// The clock and the signed-in clerk of the moment each contract was made, given back after.
class CounterMoment
{
public:
    explicit CounterMoment(const QString& clerk);
    ~CounterMoment();
    CounterMoment(const CounterMoment&) = delete;
    CounterMoment& operator=(const CounterMoment&) = delete;

    void at(const QDateTime& moment);

private:
    QString m_clerk;
    std::function<QDateTime()> m_clock;
};

// Throws DbError naming the refusal.
void mustSucceed(const ActionResult& result);

// The daily-mode rent, priced as the counter prices it: from the rows just written.
double dailyRent(clsCurrentDb& db, const QString& plate, const QString& customer, const QDateTime& from,
                 const QDateTime& to);

// Back at `back` with these charges, at the branch `where` (nothing: the workstation's): settled
// as "确定还车" settles, at the kept terms, with the one-way fee of that branch. Throws DbError.
void settle(clsCurrentDb& db, qint64 id, const ContractValues& c, const QDateTime& back, double fuel, double fine,
            double overtimeHours, const QString& note, const std::optional<qint64>& where = std::nullopt);

} // namespace rental::demo
