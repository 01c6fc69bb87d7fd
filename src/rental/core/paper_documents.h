#pragma once
// The two papers of the counter: the rental agreement handed over with the car and the return
// receipt handed over when it comes back. Each is read from the stored contract and the terms
// kept with it (合同条款), never from today's master data, so that a reprint says word for word
// what the first print said, but for its "补打" line. A contract made before terms were kept
// reprints from today's master data and says so. Laid out by one HTML template (rendered by the
// printing code, which owns pages and fonts). Amounts are written in the same plain number
// texts as the settlement's summary.
#include "data/contract_terms_table.h"
#include "data/office_table.h"
#include "rental/core/contract_condition.h"
#include "rental/core/fee_lookup.h"
#include "rental/core/settlement.h"

#include <QDate>

#include <QDateTime>
#include <QString>
#include <optional>

class clsCurrentDb;

namespace rental {

struct ContractParty
{
    QString number; // 合同编号 as stored
    QString customerName, idCard, phone, address, memberType;
    QString plate, vehicleName, vehicleType, colour;
    QString mode, papers;
    QDateTime start, plannedReturn;
    // Who may drive and what may go, as recorded now (null dates: not recorded), and the car's
    // mileage and fuel as it went out and came back.
    QString licenceNumber;
    QDate licenceExpiry, insuranceExpiry, inspectionExpiry;
    // The licence and papers were not kept with the contract (an older one): they are those of
    // this moment; invalid when they are the kept ones.
    QDateTime papersOf;
    ContractCondition condition;
};

// How the rent was worked out: mode, units, weekend days, the rates, 原金额 and the discount.
struct RentWorking
{
    RentalMode mode = RentalMode::Unknown;
    QString modeText;
    qint64 units = 0;
    qint64 weekendDays = 0;
    double unitRate = 0;    // 日租金, 周租金 or 月租金
    double weekendRate = 0; // 周末租金 ("日租")
    double undiscounted = 0;
    double discountRate = 1;
    double rent = 0;
};

// What both papers carry at their head and foot.
struct PaperHead
{
    OfficeDetails office;
    ContractParty contract;
    QDateTime madeAt;      // the agreement: when it was signed; the receipt: when it was settled
    QString clerk;         // who signed in then
    QDateTime reprintedAt; // a reprint ("补打"): when; invalid for the first print
    // The vehicle's, the customer's and the office's details were not kept with the contract:
    // they are those of detailsOf.
    bool todaysDetails = false;
    QDateTime detailsOf;
    // A chain of several branches: where the car went out, was to come back and (the receipt)
    // came back, and the one-way fee; all empty for an office of one branch.
    QString pickupBranch, agreedReturnBranch, actualReturnBranch;
    double oneWayFee = 0;
    bool chain() const { return !pickupBranch.isEmpty(); }
};

struct AgreementPaper : PaperHead
{
    // The rates the customer signed for, and the discount.
    double deposit = 0, dailyRate = 0, weekendRate = 0, weeklyRate = 0, monthlyRate = 0, overtimeRate = 0;
    double discountRate = 1;
    double rent = 0;     // 租车费用
    double received = 0; // 实收押金费用
    RentWorking working; // over the planned period
    QString keptWorking; // 计算方法 as kept at signing; empty for an older contract (see working)
    // An older contract: its mode, dates and 计算方法 are the contract's as it stands now.
    bool datesAsStored = false;
};

struct ReceiptPaper : PaperHead
{
    QDateTime returnDate;
    double rent = 0; // over the actual period
    double fuel = 0, fine = 0, repair = 0, other = 0;
    double overtimeHours = 0, overtimeRate = 0, overtimeFee = 0;
    double actualFee = 0; // 实际租车费用
    double received = 0;  // what the customer paid at rent-out
    QString note;
    RentWorking working; // over the actual period
};

// The contract with the key, with its kept terms; a valid reprintedAt marks it "补打". Nothing
// when no contract has that key. Throws DbError.
std::optional<AgreementPaper> loadAgreementPaper(clsCurrentDb& db, qint64 contractId,
                                                 const QDateTime& reprintedAt = QDateTime());
// A returned contract's receipt, from what the settlement stored. Nothing when no contract has
// that key or it is not returned. Throws DbError.
std::optional<ReceiptPaper> loadReceiptPaper(clsCurrentDb& db, qint64 contractId,
                                             const QDateTime& reprintedAt = QDateTime());

// The key of the contract stored under the number. Throws DbError.
std::optional<qint64> contractKeyOfNumber(clsCurrentDb& db, const QString& number);

// 计算方法 of the agreement: the planned period at the kept terms, as the agreement prints it
// and keeps it at signing.
QString agreedWorkingText(const ContractTerms& terms, const QString& mode, const QDateTime& start,
                          const QDateTime& plannedReturn);

// The settlement's last word: "找零 <amount>", "补齐差价 <amount>" or "和实际租金相等".
QString settlementWord(double actualFee, double received);

// "日租 3 天 (周末 1 天 × 320 元, 其余 2 天 × 260 元), 原金额 840 元 × 打折率 0.9 = 756 元".
QString rentWorkingText(const RentWorking& working);

inline const QString agreementTitle = QStringLiteral("租车合同");
inline const QString receiptTitle = QStringLiteral("还车结算单");

QString agreementHtml(const AgreementPaper& paper);
QString receiptHtml(const ReceiptPaper& paper);

} // namespace rental
