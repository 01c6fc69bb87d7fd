// Reading the papers from the stored contract and the terms kept with it.
#include "rental/core/paper_documents.h"

#include "common/utilities.h"
#include "data/branch_table.h"
#include "data/contract_terms_table.h"
#include "data/schema_names.h"
#include "data/session.h"
#include "rental/core/contract_condition.h"
#include "rental/core/fee_computation.h"
#include "rental/core/fitness.h"

#include <QRegularExpression>

namespace rental {

namespace {

struct Row
{
    RecordSet rs;
    bool found() const { return rs.RecordCount() > 0; }
    QString text(const char* column) const
    {
        const int at = rs.fieldIndex(QString::fromUtf8(column));
        return !found() || at < 0 ? QString() : rs.text(0, at).trimmed();
    }
    double number(const char* column) const
    {
        const int at = rs.fieldIndex(QString::fromUtf8(column));
        return !found() || at < 0 || rs.isNull(0, at) ? 0.0 : rs.number(0, at);
    }
    QDateTime date(const char* column) const
    {
        const int at = rs.fieldIndex(QString::fromUtf8(column));
        return !found() || at < 0 || rs.isNull(0, at) ? QDateTime() : rs.dateTime(0, at);
    }
};

Row contractRow(clsCurrentDb& db, qint64 id)
{
    return {db.OpenRecordset(QStringLiteral("select * from \"汽车租赁信息\" where \"ID\"=?"), {id})};
}

double amount(const QVariant& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

// Answers nothing: the kept terms answer for the contract's own vehicle and customer.
class NoFallback final : public FeeLookup
{
public:
    LookupValue deposit(const QString&) override { return std::nullopt; }
    LookupValue rate(const QString&, RentalMode) override { return std::nullopt; }
    LookupValue weekendRate(const QString&) override { return std::nullopt; }
    LookupValue memberType(const QString&) override { return std::nullopt; }
    LookupValue discountRate(const QString&) override { return std::nullopt; }
    LookupValue overtimeRate(const QString&) override { return std::nullopt; }
};

// The contract's kept terms; a contract made before they were kept takes today's master data,
// and its paper says so.
ContractTerms termsOf(clsCurrentDb& db, qint64 id, const Row& contract, PaperHead& head)
{
    if (std::optional<ContractTerms> kept = readContractTerms(db, id)) {
        if (kept->source == terms::upgradeSource) {
            head.todaysDetails = true;
            head.detailsOf = kept->takenAt;
        }
        return *kept;
    }
    ContractTerms today = currentTerms(db, contract.text("车牌ID"), contract.text("客户ID"));
    today.contractId = id;
    today.clerk = QString();
    today.takenAt = QDateTime();
    if (customerKeyOf(today.customerText) && today.idCard.isEmpty() && today.phone.isEmpty()) {
        // A customer since removed: the name as the contract holds it, without the key.
        static const QRegularExpression key(QStringLiteral("\\s*#\\d+\\s*$"));
        today.customerName = today.customerText.trimmed().remove(key);
    }
    head.todaysDetails = true;
    head.detailsOf = currentDateTime();
    return today;
}

// Who may drive and what may go, as kept with the contract (at signing for the agreement, at
// settlement for the receipt; for an older contract as recorded now, for the car that has the
// contract's plate now, and said so), and the car's mileage and fuel as it went out and came back.
void fillFitness(clsCurrentDb& db, const Row& contract, const ContractTerms& t, const ContractTerms::Papers& kept,
                 ContractParty& p)
{
    ContractTerms::Papers papers = kept;
    if (!papers.papersAt.isValid()) {
        papers = currentPapers(db, contract.text("车牌ID"), t.customerText);
        p.papersOf = papers.papersAt;
    }
    p.licenceNumber = papers.licenceNumber;
    p.licenceExpiry = papers.licenceExpiry;
    p.insuranceExpiry = papers.insuranceExpiry;
    p.inspectionExpiry = papers.inspectionExpiry;
    p.condition = readContractCondition(db, static_cast<qint64>(contract.number("ID")));
}

void fillHead(clsCurrentDb& db, const Row& contract, const ContractTerms& t, const ContractTerms::Papers& papers,
              PaperHead& head)
{
    head.office = OfficeDetails{t.officeName, t.officeAddress, t.officePhone, t.officeTerms};
    ContractParty& p = head.contract;
    p.number = contract.text("合同编号");
    p.mode = contract.text("租赁模式");
    p.papers = contract.text("证件是否齐全");
    p.start = contract.date("租车时间");
    p.plannedReturn = contract.date("还车时间");
    p.plate = t.plate; // as signed, though corrected since
    p.vehicleName = t.vehicleName;
    p.vehicleType = t.vehicleType;
    p.colour = t.colour;
    p.customerName = t.customerName;
    p.idCard = t.idCard;
    p.phone = t.phone;
    p.address = t.address;
    p.memberType = t.memberType;
    fillFitness(db, contract, t, papers, p);
}

RentWorking workingOf(const FeeResult& fee, const QString& modeText, const ContractTerms& t)
{
    RentWorking w;
    if (fee.status != FeeStatus::Ok)
        return w;
    w.mode = fee.mode;
    w.modeText = modeText;
    w.units = fee.unitCount;
    w.weekendDays = fee.weekendDays;
    w.weekendRate = amount(t.weekendRate);
    w.unitRate = amount(fee.mode == RentalMode::Weekly    ? t.weeklyRate
                        : fee.mode == RentalMode::Monthly ? t.monthlyRate
                                                          : t.dailyRate);
    w.undiscounted = fee.undiscounted;
    w.discountRate = fee.discountRate;
    w.rent = fee.rent;
    return w;
}

// The branches a paper names, in a chain of several; a contract kept without them went out at
// the first branch and was to come back there.
void fillBranches(clsCurrentDb& db, const ContractTerms& t, bool returned, PaperHead& p)
{
    if (readBranches(db).size() < 2)
        return;
    const auto name = [&](const QVariant& id, const QString& otherwise) {
        return id.isValid() && !id.isNull() ? branchNameOf(db, static_cast<qint64>(id.toDouble())) : otherwise;
    };
    p.pickupBranch = name(t.pickupBranch, branchNameOf(db, firstBranchId(db).value_or(0)));
    p.agreedReturnBranch = name(t.agreedReturnBranch, p.pickupBranch);
    if (returned)
        p.actualReturnBranch = name(t.actualReturnBranch, p.agreedReturnBranch);
    p.oneWayFee = t.oneWayFee.isValid() && !t.oneWayFee.isNull() ? amount(t.oneWayFee) : 0;
}

} // namespace

std::optional<AgreementPaper> loadAgreementPaper(clsCurrentDb& db, qint64 contractId, const QDateTime& reprintedAt)
{
    const Row contract = contractRow(db, contractId);
    if (!contract.found())
        return std::nullopt;
    AgreementPaper p;
    p.reprintedAt = reprintedAt;
    const ContractTerms t = termsOf(db, contractId, contract, p);
    fillHead(db, contract, t, t.signedPapers, p);
    fillBranches(db, t, false, p);
    // The mode and dates as signed; a settlement that corrected them reaches only the receipt.
    if (t.signedStart.isValid()) {
        p.contract.mode = t.signedMode;
        p.contract.start = t.signedStart;
        p.contract.plannedReturn = t.signedPlannedReturn;
        p.keptWorking = t.signedWorking;
    } else {
        p.datesAsStored = true;
    }
    p.madeAt = t.takenAt;
    p.clerk = t.clerk;
    p.deposit = amount(t.deposit);
    p.dailyRate = amount(t.dailyRate);
    p.weekendRate = amount(t.weekendRate);
    p.weeklyRate = amount(t.weeklyRate);
    p.monthlyRate = amount(t.monthlyRate);
    p.overtimeRate = amount(t.overtimeRate);
    p.discountRate = t.discountRate.isValid() ? amount(t.discountRate) : 1.0;
    p.rent = contract.number("租车费用");
    p.received = contract.number("实收押金费用");
    // The planned period at the agreed rates: the same computation that priced it.
    NoFallback none;
    KeptTermsLookup agreed(t, t.plate, t.customerText, none);
    const FeeInput input{t.plate, t.customerText, p.contract.mode, p.contract.start, p.contract.plannedReturn};
    p.working = workingOf(computeFee(input, agreed), p.contract.mode, t);
    return p;
}

std::optional<ReceiptPaper> loadReceiptPaper(clsCurrentDb& db, qint64 contractId, const QDateTime& reprintedAt)
{
    const Row contract = contractRow(db, contractId);
    if (!contract.found() || contract.text("合同状态") != status::contractReturned)
        return std::nullopt;
    ReceiptPaper p;
    p.reprintedAt = reprintedAt;
    const ContractTerms t = termsOf(db, contractId, contract, p);
    fillHead(db, contract, t, t.settledPapers, p);
    fillBranches(db, t, true, p);
    p.returnDate = contract.date("归还日期");
    p.fuel = contract.number("加油费");
    p.fine = contract.number("罚单");
    p.repair = contract.number("维修费用");
    p.other = contract.number("其它费用");
    p.overtimeHours = contract.number("超时时间");
    p.note = contract.text("备注");
    p.received = contract.number("实收押金费用");
    p.actualFee = contract.number("实际租车费用");
    if (t.settled()) {
        p.madeAt = t.settledAt;
        p.clerk = t.settledBy;
        p.rent = amount(t.settledRent);
        p.overtimeRate = amount(t.settledOvertimeRate);
        p.overtimeFee = amount(t.settledOvertimeFee);
        RentWorking& w = p.working;
        w.mode = modeOf(p.contract.mode);
        w.modeText = p.contract.mode;
        w.units = static_cast<qint64>(amount(t.units));
        w.weekendDays = static_cast<qint64>(amount(t.weekendDays));
        w.weekendRate = amount(t.weekendRate);
        w.unitRate = amount(w.mode == RentalMode::Weekly    ? t.weeklyRate
                            : w.mode == RentalMode::Monthly ? t.monthlyRate
                                                            : t.dailyRate);
        w.undiscounted = amount(t.undiscounted);
        w.discountRate = t.discountRate.isValid() ? amount(t.discountRate) : 1.0;
        w.rent = p.rent;
    } else {
        // Settled before the figures were kept: the rent is what remains of the stored fee after
        // the charges and the overtime at the vehicle's rate of the day (marked as today's).
        p.todaysDetails = true;
        if (!p.detailsOf.isValid())
            p.detailsOf = currentDateTime();
        p.overtimeRate = amount(t.overtimeRate);
        p.overtimeFee = p.overtimeRate * p.overtimeHours;
        p.rent = p.actualFee - (p.other + p.repair + p.fine + p.fuel) - p.overtimeFee - p.oneWayFee;
    }
    return p;
}

QString agreedWorkingText(const ContractTerms& t, const QString& mode, const QDateTime& start,
                          const QDateTime& plannedReturn)
{
    NoFallback none;
    KeptTermsLookup agreed(t, t.plate, t.customerText, none);
    const FeeInput input{t.plate, t.customerText, mode, start, plannedReturn};
    return rentWorkingText(workingOf(computeFee(input, agreed), mode, t));
}

std::optional<qint64> contractKeyOfNumber(clsCurrentDb& db, const QString& number)
{
    const RecordSet rs = db.OpenRecordset(
        QStringLiteral("select \"ID\" from \"汽车租赁信息\" where \"合同编号\"=? order by \"ID\""), {number});
    if (rs.RecordCount() == 0)
        return std::nullopt;
    return rs.text(0, 0).toLongLong();
}

} // namespace rental
