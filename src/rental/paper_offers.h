#pragma once
// The agreement and the receipt at the counter: offered right after a contract is stored or
// settled (one question, 是 by default), and printed again on request.
#include <QString>

class QWidget;

namespace rental {
struct SettlementResult;

// "是否打印租车合同?" after a contract has been stored under the number.
void offerAgreement(const QString& number, QWidget* parent);
// "是否打印还车结算单?" after the contract has been settled with the settlement shown.
void offerReceipt(qint64 contractId, const SettlementResult& settlement, QWidget* parent);

// Print at once. Failures and a contract that is gone are told to the operator. Return the PDF
// written, if any.
QString printAgreement(qint64 contractId, QWidget* parent);
QString printReceipt(qint64 contractId, QWidget* parent, const SettlementResult* settlement = nullptr);

} // namespace rental
