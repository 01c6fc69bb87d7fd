#include "drill_worker.h"

#include "data/schema_names.h"
#include "data/session.h"
#include "rental/core/contract_actions.h"

#include <QElapsedTimer>
#include <algorithm>

namespace {

// Every failure the clerk would see is kept, the first few of them with their text.
void failed(DrillAcknowledged& a, const QString& what)
{
    ++a.failures;
    if (a.errors.size() < 5)
        a.errors << what;
}

std::optional<qint64> contractId(clsCurrentDb& db, const QString& number)
{
    const RecordSet rs =
        db.OpenRecordset(QStringLiteral("select \"ID\" from \"汽车租赁信息\" where \"合同编号\"=?"), {number});
    if (rs.RecordCount() == 0)
        return std::nullopt;
    return static_cast<qint64>(rs.number(0, 0));
}

// The car's open contract: one a failed report left stored after all, to be settled first.
std::optional<qint64> openContractOf(clsCurrentDb& db, const QString& plate)
{
    const RecordSet rs =
        db.OpenRecordset(QStringLiteral("select \"ID\" from \"汽车租赁信息\" where \"车牌ID\"=? and \"合同状态\"=?"),
                         {plate, status::contractOpen});
    if (rs.RecordCount() == 0)
        return std::nullopt;
    return static_cast<qint64>(rs.number(0, 0));
}

rental::SettlementValues settlementOf(const rental::ContractValues& c)
{
    rental::SettlementValues s;
    s.actualFee = 150;
    s.customer = c.customer;
    s.mode = c.mode;
    s.start = c.start;
    s.plannedReturn = c.plannedReturn;
    s.papers = c.papers;
    s.returnDate = c.plannedReturn;
    s.note = QStringLiteral("演练");
    return s;
}

} // namespace

DrillAcknowledged drillWorker(const QString& location, int worker, const QString& plate, const QString& customer,
                              const std::atomic<bool>& stop)
{
    DrillAcknowledged a;
    clsCurrentDb db(location);
    if (!db.isOpen()) {
        failed(a, db.openError());
        return a;
    }
    // Each worker's contracts go out two hours apart from a moment of its own, years from the
    // others', so the contract numbers (time stamps) of the workers never meet.
    QDateTime moment(QDate(2001 + 5 * worker, 1, 1), QTime(8, 0));
    QElapsedTimer clock;
    clock.start();
    qint64 lastAck = 0;
    const auto acknowledged = [&] {
        const qint64 now = clock.elapsed();
        a.longestGapS = std::max(a.longestGapS, (now - lastAck) / 1000.0);
        lastAck = now;
    };
    while (!stop.load()) {
        rental::ContractValues c;
        c.plate = plate;
        c.customer = customer;
        c.mode = modes::daily;
        c.start = moment;
        c.plannedReturn = moment.addSecs(3600);
        c.papers = status::papersComplete;
        c.rent = 150;
        c.received = 2150;
        moment = moment.addSecs(7200);
        const rental::ActionResult rented = rental::rentOutNumbered(db, c, c.start);
        if (!rented.ok()) {
            failed(a, rented.message);
            // A rent-out reported failed that stored after all leaves the car out: bring it back.
            try {
                if (const auto open = openContractOf(db, plate)) {
                    rental::ContractValues was = c;
                    const RecordSet rs = db.OpenRecordset(
                        QStringLiteral("select \"租车时间\",\"还车时间\" from \"汽车租赁信息\" where \"ID\"=?"),
                        {*open});
                    was.start = rs.dateTime(0, 0);
                    was.plannedReturn = rs.dateTime(0, 1);
                    if (rental::settleContract(db, *open, settlementOf(was)).ok()) {
                        a.settlements.push_back(*open);
                        acknowledged();
                    }
                }
            } catch (const DbError& e) {
                failed(a, e.message());
            }
            continue;
        }
        a.rentOuts.push_back({c.number, c.plate, c.start});
        acknowledged();
        std::optional<qint64> id;
        try {
            id = contractId(db, c.number);
        } catch (const DbError& e) {
            failed(a, e.message());
        }
        if (!id)
            continue;
        // Settled however long the server is away: the car must come back before it goes out.
        for (int tries = 0; tries < 3 && !stop.load(); ++tries) {
            const rental::ActionResult settled = rental::settleContract(db, *id, settlementOf(c));
            if (settled.ok()) {
                a.settlements.push_back(*id);
                acknowledged();
                break;
            }
            failed(a, settled.message);
            if (settled.error == rental::ActionError::ContractNotOpen)
                break;
        }
    }
    // A server still away at the end counts up to the end.
    a.longestGapS = std::max(a.longestGapS, (clock.elapsed() - lastAck) / 1000.0);
    return a;
}
