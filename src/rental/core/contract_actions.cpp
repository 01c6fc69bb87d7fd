#include "rental/core/contract_actions.h"

#include "common/utilities.h"
#include "data/action_log.h"
#include "data/contract_terms_table.h"
#include "data/schema.h"
#include "data/schema_names.h"
#include "data/session.h"
#include "rental/core/branch_checks.h"
#include "rental/core/contract_condition.h"
#include "rental/core/fitness.h"
#include "rental/core/paper_documents.h"
#include "rental/core/reservation_actions.h"

#include <functional>

namespace rental {

ActionResult failure(ActionError error, const QString& message)
{
    return ActionResult{error, message};
}

ActionResult inTransaction(clsCurrentDb& db, const std::function<ActionResult()>& action)
{
    return inTransaction(db, action, {});
}

ActionResult inTransaction(clsCurrentDb& db, const std::function<ActionResult()>& action,
                           const std::function<bool()>& stored)
{
    try {
        return onceMoreOnConflict(db, [&] {
            try {
                WriteTransaction tx(db);
                ActionResult result = action();
                if (result.ok())
                    tx.commit();
                return result;
            } catch (const DbError& e) {
                if (e.cause() != DbError::Cause::CommitInDoubt || !stored || db.inTransaction())
                    throw;
                // Asked of the server that takes writes now (the question connects again):
                // found, the commit went through before the cut; not found, nothing of it
                // stayed and it is made once more.
                if (stored())
                    return ActionResult{};
                throw DbError(e.message(), DbError::Cause::ServerGone);
            }
        });
    } catch (const DbError& e) {
        return failure(ActionError::Database, QStringLiteral("数据库操作失败: ") + e.message());
    }
}

namespace {

const QString kContracts = QStringLiteral("汽车租赁信息");

struct StoredContract
{
    bool found = false;
    QString plate;
    QString state;
    QString customer;
};

StoredContract readContract(clsCurrentDb& db, qint64 id)
{
    const RecordSet rs = db.OpenRecordset(
        QStringLiteral("select \"车牌ID\",\"合同状态\",\"客户ID\" from \"汽车租赁信息\" where \"ID\"=?"), {id});
    StoredContract c;
    if (rs.RecordCount() == 0)
        return c;
    c.found = true;
    c.plate = rs.text(0, 0);
    c.state = rs.text(0, 1);
    c.customer = rs.text(0, 2);
    return c;
}

// Why a guarded change of an open contract found no row.
ActionResult contractProblem(clsCurrentDb& db, qint64 id, const QString& notOpenMessage)
{
    const StoredContract now = readContract(db, id);
    if (!now.found)
        return failure(ActionError::ContractNotFound, QStringLiteral("该合同已不存在!"));
    if (now.state != status::contractOpen)
        return failure(ActionError::ContractNotOpen, notOpenMessage);
    return failure(ActionError::ContractChanged, QStringLiteral("该合同刚刚已在别处修改, 请关闭后重新打开!"));
}

// Which loaded column another workstation has changed since; empty when none has.
QString changedSince(clsCurrentDb& db, qint64 id, const LoadedContract& loaded)
{
    if (loaded.isEmpty())
        return QString();
    QStringList columns = loaded.keys();
    columns.sort();
    QStringList quoted;
    for (const QString& c : columns)
        quoted << sqlName(c);
    // On the server the row stays locked until the action is over.
    const QString lock = db.engine() == EngineKind::Postgres ? QStringLiteral(" for update") : QString();
    const RecordSet rs = db.OpenRecordset(
        QStringLiteral("select %1 from \"汽车租赁信息\" where \"ID\"=?%2").arg(quoted.join(QLatin1Char(',')), lock),
        {id});
    if (rs.RecordCount() == 0)
        return QString();
    for (int i = 0; i < columns.size(); ++i) {
        if (rs.text(0, i).trimmed() != loaded.value(columns[i]))
            return columns[i];
    }
    return QString();
}

ActionResult changedFailure(const QString& column)
{
    return failure(
        ActionError::ContractChanged,
        QStringLiteral("该合同在您打开之后已被修改 (%1), 未能保存! 请关闭窗口, 重新打开后再修改。").arg(column));
}

// A change of an open contract, in one transaction: the contract must still be there, still
// "出租", and none of the loaded columns changed elsewhere since; `check` may refuse it then.
// The update (`assignments` set to `values`, fixed SQL of the caller) is guarded by the state
// and vehicle just read, so a settlement or a change made meanwhile on another workstation is
// never overwritten.
ActionResult changeOpenContract(clsCurrentDb& db, qint64 id, const QString& logAction, const LoadedContract& loaded,
                                const QString& notOpenMessage, const QString& assignments, QVariantList values,
                                const std::function<ActionResult(const StoredContract&)>& check = {},
                                const std::function<void(const StoredContract&)>& after = {},
                                const std::function<bool()>& stored = {})
{
    return inTransaction(
        db,
        [&]() -> ActionResult {
            const StoredContract stored = readContract(db, id);
            if (!stored.found)
                return failure(ActionError::ContractNotFound, QStringLiteral("该合同已不存在!"));
            if (stored.state != status::contractOpen)
                return failure(ActionError::ContractNotOpen, notOpenMessage);
            if (const QString changed = changedSince(db, id, loaded); !changed.isEmpty())
                return changedFailure(changed);
            if (check) {
                if (ActionResult refused = check(stored); !refused.ok())
                    return refused;
            }
            const RowTexts before = readRowTexts(db, kContracts, id);
            // A copy per attempt: a repeated attempt binds the same values again.
            QVariantList bound = values;
            bound << id << status::contractOpen << stored.plate;
            const int changed =
                db.ExeSql(QStringLiteral("update \"汽车租赁信息\" set %1 where \"ID\"=? and \"合同状态\"=? "
                                         "and COALESCE(\"车牌ID\",'')=?")
                              .arg(assignments),
                          bound);
            if (changed == 0)
                return contractProblem(db, id, notOpenMessage);
            logRecordChange(db, kContracts, id, logAction, before, readRowTexts(db, kContracts, id));
            if (after)
                after(stored);
            return {};
        },
        stored);
}

// Who may drive and what may be driven until the planned return, with the dates; the database
// refuses the contract as well, this reading names the dates.
ActionResult fitToGo(clsCurrentDb& db, const QString& customer, const QString& plate, const QDateTime& plannedReturn)
{
    const QString refusal = rentOutRefusal(db, customer, plate, plannedReturn);
    if (refusal.isEmpty())
        return {};
    return failure(ActionError::NotFit, refusal);
}

// Whether the vehicle can go out: it must exist and be "正常". The database sets it "使用中"
// itself when the open contract is stored (and refuses the contract if another workstation
// was quicker); this reading only finds the operator's message.
ActionResult vehicleAvailable(clsCurrentDb& db, const QString& plate)
{
    const RecordSet rs =
        db.OpenRecordset(QStringLiteral("select \"汽车状态\" from \"车辆信息\" where \"车牌号码\"=?"), {plate});
    if (rs.RecordCount() == 0)
        return failure(ActionError::VehicleUnknown, QStringLiteral("没有车牌号码为 %1 的车辆!").arg(plate));
    const QString state = rs.text(0, 0);
    if (state == status::vehicleAvailable)
        return {};
    if (state == status::vehicleRented)
        return failure(ActionError::VehicleNotAvailable, QStringLiteral("该车刚刚已被租出, 请选择其它车辆!"));
    return failure(ActionError::VehicleNotAvailable,
                   QStringLiteral("该车当前状态为 %1, 不能出租! 请选择其它车辆!").arg(state));
}

// The contract's terms once it names the plate and customer given instead of those stored: kept
// as they are while both stay; a changed one is taken afresh, and the agreement is then signed
// anew (the office's details and the clerk of the day). A contract without terms takes all.
ContractTerms termsFor(clsCurrentDb& db, qint64 id, const StoredContract& stored, const QString& plate,
                       const QString& customer)
{
    std::optional<ContractTerms> kept = readContractTerms(db, id);
    if (!kept) {
        ContractTerms t = currentTerms(db, plate, customer);
        t.contractId = id;
        return t;
    }
    const bool vehicleChanged = stored.plate.trimmed() != plate.trimmed();
    const bool customerChanged = stored.customer.trimmed() != customer.trimmed();
    if (!vehicleChanged && !customerChanged)
        return *kept;
    ContractTerms t = currentTerms(db, plate, customer);
    if (!vehicleChanged)
        copyVehicleTerms(*kept, t);
    if (!customerChanged)
        copyCustomerTerms(*kept, t);
    // Where the car went out and was to come back is part of the agreement whoever drives.
    copyBranchTerms(*kept, t);
    t.contractId = id;
    return t;
}

// The agreement as signed: its mode, dates and 计算方法, and (withPapers) the licence and the
// car's papers of this day.
void keepAgreement(clsCurrentDb& db, const ContractValues& c, ContractTerms& terms, bool withPapers)
{
    terms.signedMode = c.mode;
    terms.signedStart = c.start;
    terms.signedPlannedReturn = c.plannedReturn;
    terms.signedWorking = agreedWorkingText(terms, c.mode, c.start, c.plannedReturn);
    if (withPapers)
        terms.signedPapers = currentPapers(db, c.plate, c.customer);
}

QVariant orNull(const QString& text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}

QVariant chargeOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return 0.0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

QVariant dateOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    if (v.typeId() == QMetaType::QDateTime)
        return v;
    const QDateTime parsed = parseDateTime(v.toString());
    return parsed.isValid() ? QVariant(parsed) : QVariant();
}

QVariant noteOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    return v.toString();
}

} // namespace

namespace {

bool numberTaken(clsCurrentDb& db, const QString& number)
{
    return db.OpenRecordset(QStringLiteral("select \"ID\" from \"汽车租赁信息\" where \"合同编号\"=?"), {number})
               .RecordCount() > 0;
}

// The rent-out whose commit went unanswered is on the server: its number, for its car, from
// its moment.
bool contractStored(clsCurrentDb& db, const ContractValues& c)
{
    return db.OpenRecordset(QStringLiteral("select \"ID\" from \"汽车租赁信息\" where \"合同编号\"=? and \"车牌ID\"=? "
                                           "and \"租车时间\"=?"),
                            {c.number, c.plate, c.start})
               .RecordCount() > 0;
}

// Inside the renting transaction.
ActionResult storeNewContract(clsCurrentDb& db, const ContractValues& c)
{
    {
        ActionResult available = vehicleAvailable(db, c.plate);
        if (!available.ok())
            return available;
        RentOutPlaces places;
        if (ActionResult there = rentOutPlaces(db, c, places); !there.ok())
            return there;
        if (ActionResult fit = fitToGo(db, c.customer, c.plate, c.plannedReturn); !fit.ok())
            return fit;
        const ContractCondition out{c.mileageOut, c.fuelOut, std::nullopt, std::nullopt};
        if (const QString problem = conditionProblem(out); !problem.isEmpty())
            return failure(ActionError::ConditionInvalid, problem);
        // The database refuses it too; this names the booking in the way.
        if (const QString booked = reservationInTheWay(db, c.plate, c.customer, c.start, c.plannedReturn);
            !booked.isEmpty())
            return failure(ActionError::VehicleNotAvailable, booked);
        const RecordSet added = db.OpenRecordset(
            QStringLiteral("insert into \"汽车租赁信息\" (\"合同编号\",\"车牌ID\",\"客户ID\",\"租赁模式\","
                           "\"租车时间\",\"还车时间\",\"证件是否齐全\",\"租车费用\",\"实收押金费用\","
                           "\"合同状态\",\"备注\",\"超时时间\",\"罚单\",\"归还日期\",\"加油费\",\"其它费用\","
                           "\"维修费用\") values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?) returning \"ID\""),
            {c.number, c.plate, orNull(c.customer), orNull(c.mode), c.start, c.plannedReturn, orNull(c.papers), c.rent,
             c.received, status::contractOpen, noteOf(c.note), chargeOf(c.overtimeHours), chargeOf(c.fine),
             dateOf(c.returnDate), chargeOf(c.fuel), chargeOf(c.other), chargeOf(c.repair)});
        const auto id = static_cast<qint64>(added.number(0, 0));
        ContractTerms terms = currentTerms(db, c.plate, c.customer);
        terms.contractId = id;
        terms.pickupBranch = places.pickup;
        terms.agreedReturnBranch = places.agreedReturn;
        terms.oneWayFee = places.fee;
        keepAgreement(db, c, terms, true);
        writeContractTerms(db, terms);
        logRecordChange(db, kContracts, id, actionlog::rentedOut, {}, readRowTexts(db, kContracts, id));
        recordRentOutCondition(db, id, out);
        return {};
    }
}

} // namespace

ActionResult rentOut(clsCurrentDb& db, const ContractValues& c)
{
    return inTransaction(
        db,
        [&]() -> ActionResult {
            if (numberTaken(db, c.number))
                return failure(ActionError::NumberTaken,
                               QStringLiteral("合同编号 %1 已经存在, 请重新添加!").arg(c.number));
            return storeNewContract(db, c);
        },
        [&] { return contractStored(db, c); });
}

ActionResult rentOutNumbered(clsCurrentDb& db, ContractValues& c, const QDateTime& at)
{
    return inTransaction(
        db,
        [&]() -> ActionResult {
            // Read inside the transaction, which the other workstations' writes wait for: the
            // number found free stays free until this contract holds it.
            QDateTime moment = at;
            c.number = GetTimeStampNo(moment);
            for (int tries = 0; numberTaken(db, c.number); ++tries) {
                if (tries == 3600)
                    return failure(ActionError::NumberTaken,
                                   QStringLiteral("合同编号 %1 已经存在, 请重新添加!").arg(c.number));
                moment = moment.addSecs(1);
                c.number = GetTimeStampNo(moment);
            }
            return storeNewContract(db, c);
        },
        [&] { return contractStored(db, c); });
}

QString contractChangedMessage(clsCurrentDb& db, qint64 contractId, const LoadedContract& loaded)
{
    // A contract settled meanwhile changed in what the settlement writes: the action says so.
    if (readContract(db, contractId).state != status::contractOpen)
        return QString();
    const QString changed = changedSince(db, contractId, loaded);
    return changed.isEmpty() ? QString() : changedFailure(changed).message;
}

ActionResult saveContract(clsCurrentDb& db, qint64 contractId, const ContractValues& c, const LoadedContract& loaded)
{
    const auto vehicleCanGo = [&](const StoredContract& stored) -> ActionResult {
        if (c.plate != stored.plate) {
            if (ActionResult available = vehicleAvailable(db, c.plate); !available.ok())
                return available;
        }
        // The database checks again who may drive and what may go when any of these change.
        const RecordSet was = db.OpenRecordset(
            QStringLiteral("select \"客户ID\",\"还车时间\" from \"汽车租赁信息\" where \"ID\"=?"), {contractId});
        const bool moved = was.RecordCount() == 0 || c.plate != stored.plate || was.text(0, 0) != c.customer ||
                           was.isNull(0, 1) || was.dateTime(0, 1) != c.plannedReturn;
        return moved ? fitToGo(db, c.customer, c.plate, c.plannedReturn) : ActionResult{};
    };
    // The database moves the vehicles' states with the contract's vehicle.
    return changeOpenContract(db, contractId, actionlog::saved, loaded, QStringLiteral("该合同已经还车, 无法保存!"),
                              QStringLiteral("\"合同编号\"=?,\"车牌ID\"=?,\"客户ID\"=?,\"租赁模式\"=?,\"租车时间\"=?,"
                                             "\"还车时间\"=?,\"证件是否齐全\"=?,\"租车费用\"=?,\"实收押金费用\"=?"),
                              {c.number, c.plate, orNull(c.customer), orNull(c.mode), c.start, c.plannedReturn,
                               orNull(c.papers), c.rent, c.received},
                              vehicleCanGo, [&](const StoredContract& stored) {
                                  ContractTerms terms = termsFor(db, contractId, stored, c.plate, c.customer);
                                  // Saved before the return, the agreement is the one in force:
                                  // its dates and working as saved; the licence and papers taken
                                  // afresh for another vehicle or customer.
                                  const bool otherParty = stored.plate.trimmed() != c.plate.trimmed() ||
                                                          stored.customer.trimmed() != c.customer.trimmed();
                                  keepAgreement(db, c, terms, otherParty || !terms.signedPapers.papersAt.isValid());
                                  writeContractTerms(db, terms);
                              });
}

ActionResult deleteContract(clsCurrentDb& db, qint64 contractId)
{
    return inTransaction(db, [&]() -> ActionResult {
        const StoredContract stored = readContract(db, contractId);
        if (!stored.found)
            return failure(ActionError::ContractNotFound, QStringLiteral("该合同已不存在!"));
        const RowTexts before = readRowTexts(db, kContracts, contractId);
        const ConditionDeletion handoverRow = readConditionForDeletion(db, contractId);
        const int deleted = db.ExeSql(QStringLiteral("delete from \"汽车租赁信息\" where \"ID\"=? and "
                                                     "COALESCE(\"合同状态\",'')=? and COALESCE(\"车牌ID\",'')=?"),
                                      {contractId, stored.state, stored.plate});
        if (deleted == 0) {
            if (!readContract(db, contractId).found)
                return failure(ActionError::ContractNotFound, QStringLiteral("该合同已不存在!"));
            return failure(ActionError::ContractChanged, QStringLiteral("该合同刚刚已在别处修改, 请关闭后重新打开!"));
        }
        // The database frees the vehicle of an open contract; a settled contract's vehicle was
        // freed at the return and may be out again by now.
        logRecordChange(db, kContracts, contractId, actionlog::deleted, before, {});
        logConditionDeleted(db, handoverRow);
        return {};
    });
}

ActionResult settleContract(clsCurrentDb& db, qint64 contractId, const SettlementValues& s,
                            const LoadedContract& loaded)
{
    const ContractCondition in{std::nullopt, std::nullopt, s.mileageIn, s.fuelIn};
    std::optional<OneWayCharge> charge;
    const auto conditionFits = [&](const StoredContract&) -> ActionResult {
        ContractCondition both = readContractCondition(db, contractId);
        both.mileageIn = s.mileageIn;
        both.fuelIn = s.fuelIn;
        if (const QString problem = conditionProblem(both); !problem.isEmpty())
            return failure(ActionError::ConditionInvalid, problem);
        // Where the car came back, and what that adds: the settlement must have counted it.
        return returnCharge(db, contractId, s, charge);
    };
    const auto recordCondition = [&](const StoredContract& stored) {
        recordReturnCondition(db, contractId, stored.plate, in);
    };
    // The database sets the vehicle "正常" again.
    return changeOpenContract(
        db, contractId, actionlog::settled, loaded, QStringLiteral("该合同已经还车, 不能重复结算!"),
        QStringLiteral("\"实际租车费用\"=?,\"合同状态\"=?,\"客户ID\"=?,\"租赁模式\"=?,\"租车时间\"=?,\"还车时间\"=?,"
                       "\"证件是否齐全\"=?,\"归还日期\"=?,\"加油费\"=?,\"罚单\"=?,\"维修费用\"=?,\"超时时间\"=?,"
                       "\"其它费用\"=?,\"备注\"=?"),
        {s.actualFee, status::contractReturned, orNull(s.customer), orNull(s.mode), s.start, s.plannedReturn,
         orNull(s.papers), s.returnDate, s.fuel, s.fine, s.repair, s.overtimeHours, s.other, orNull(s.note)},
        conditionFits,
        [&](const StoredContract& stored) {
            ContractTerms terms = termsFor(db, contractId, stored, stored.plate, s.customer);
            terms.settledAt = currentDateTime();
            terms.settledBy = gUserName;
            terms.units = s.units;
            terms.weekendDays = s.weekendDays;
            terms.undiscounted = s.undiscounted;
            terms.settledRent = s.rent;
            terms.settledOvertimeRate = s.overtimeRate;
            terms.settledOvertimeFee = s.overtimeFee;
            // The licence and papers of the day of settlement, for the car that has the
            // contract's plate now.
            terms.settledPapers = currentPapers(db, stored.plate, s.customer);
            // The database puts the car where it came back.
            keepReturnPlaces(*charge, terms);
            writeContractTerms(db, terms);
            recordCondition(stored);
        },
        [&] {
            // The settlement whose commit went unanswered: the contract returned on its date.
            return db.OpenRecordset(QStringLiteral("select \"ID\" from \"汽车租赁信息\" where \"ID\"=? and "
                                                   "\"合同状态\"=? and \"归还日期\"=?"),
                                    {contractId, status::contractReturned, s.returnDate})
                       .RecordCount() > 0;
        });
}

} // namespace rental
