#pragma once
// The agreement and the receipt at the counter: offered right after a contract is stored or
// settled (one question, 是 by default), and printed again on request.
#include <QString>

class QWidget;

namespace rental {

// "是否打印租车合同?" after a contract has been stored under the number.
void offerAgreement(const QString& number, QWidget* parent);
// "是否打印还车结算单?" after the contract has been settled.
void offerReceipt(qint64 contractId, QWidget* parent);

// Print at once, from what was stored; a reprint is marked "补打" with the time. Failures and a
// contract that is gone are told to the operator. Return the PDF written, if any.
QString printAgreement(qint64 contractId, QWidget* parent, bool reprint = true);
QString printReceipt(qint64 contractId, QWidget* parent, bool reprint = true);

} // namespace rental
