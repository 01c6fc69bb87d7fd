#pragma once
// The two papers of the counter: the rental agreement handed over with the car and the return
// receipt handed over when it comes back. Each is read from the stored contract and what it
// names, and laid out by one HTML template (rendered by the printing code, which owns pages
// and fonts). Amounts are written in the same plain number texts as the settlement's summary.
#include "data/office_table.h"
#include "rental/core/contract_condition.h"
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
    QString customerName, idCard, phone, memberType;
    QString plate, vehicleName, vehicleType, colour;
    QString mode, papers;
    QDateTime start, plannedReturn;
    // Who may drive and what may go, as recorded now (null dates: not recorded), and the car's
    // mileage and fuel as it went out and came back.
    QString licenceNumber;
    QDate licenceExpiry, insuranceExpiry, inspectionExpiry;
    ContractCondition condition;
};

struct AgreementPaper
{
    OfficeDetails office;
    ContractParty contract;
    QDateTime printedAt;
    // The rates that priced the contract: the vehicle's, and the customer's discount.
    double deposit = 0, dailyRate = 0, weekendRate = 0, weeklyRate = 0, monthlyRate = 0;
    double discountRate = 1;
    double rent = 0;     // 租车费用
    double received = 0; // 实收押金费用
};

struct ReceiptPaper
{
    OfficeDetails office;
    ContractParty contract;
    QDateTime printedAt;
    QDateTime returnDate;
    double rent = 0; // over the actual period
    double fuel = 0, fine = 0, repair = 0, other = 0;
    double overtimeHours = 0, overtimeRate = 0, overtimeFee = 0;
    double actualFee = 0; // 实际租车费用
    double received = 0;  // what the customer paid at rent-out
    QString note;
};

// Read the contract with the key and what it names. Nothing when no contract has that key.
// Throws DbError.
std::optional<AgreementPaper> loadAgreementPaper(clsCurrentDb& db, qint64 contractId);
// A settled contract's receipt. The figures are those of the settlement when one is given (the
// one just stored), else the stored ones, with the overtime at the vehicle's hourly rate.
std::optional<ReceiptPaper> loadReceiptPaper(clsCurrentDb& db, qint64 contractId,
                                             const SettlementResult* settlement = nullptr);

// The key of the contract stored under the number. Throws DbError.
std::optional<qint64> contractKeyOfNumber(clsCurrentDb& db, const QString& number);

// The settlement's last word: "找零 <amount>", "补齐差价 <amount>" or "和实际租金相等".
QString settlementWord(double actualFee, double received);

QString agreementHtml(const AgreementPaper& paper);
QString receiptHtml(const ReceiptPaper& paper);

} // namespace rental
