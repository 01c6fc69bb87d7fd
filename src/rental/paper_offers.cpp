#include "rental/paper_offers.h"

#include "common/prompts.h"
#include "data/session.h"
#include "rental/core/paper_documents.h"
#include "windows/list/paper_printer.h"

namespace rental {

namespace {

const QString kGone = QStringLiteral("该记录已不存在,可能已被删除!");

// Reads a stored contract's paper and prints it; a reading that fails or finds nothing is told.
template <class Load, class Html> QString printStored(Load load, Html html, const QString& title, QWidget* parent)
{
    decltype(load(gCurrentDb())) paper;
    try {
        paper = load(gCurrentDb());
    } catch (const DbError& e) {
        ShowMsg(QStringLiteral("读取合同失败: ") + e.message(), vbInformation);
        return QString();
    }
    if (!paper) {
        ShowMsg(kGone, vbInformation);
        return QString();
    }
    return printPaper(html(*paper), title + paper->contract.number, parent);
}

} // namespace

QString printAgreement(qint64 contractId, QWidget* parent)
{
    return printStored([&](clsCurrentDb& db) { return loadAgreementPaper(db, contractId); },
                       [](const AgreementPaper& p) { return agreementHtml(p); }, QStringLiteral("租车合同 "), parent);
}

QString printReceipt(qint64 contractId, QWidget* parent, const SettlementResult* settlement)
{
    return printStored([&](clsCurrentDb& db) { return loadReceiptPaper(db, contractId, settlement); },
                       [](const ReceiptPaper& p) { return receiptHtml(p); }, QStringLiteral("还车结算单 "), parent);
}

void offerAgreement(const QString& number, QWidget* parent)
{
    if (ShowMsg(QStringLiteral("租车合同已保存, 合同编号: %1\n是否打印租车合同?").arg(number), vbYesNo + vbQuestion) !=
        vbYes)
        return;
    std::optional<qint64> key;
    try {
        key = contractKeyOfNumber(gCurrentDb(), number);
    } catch (const DbError& e) {
        ShowMsg(QStringLiteral("读取合同失败: ") + e.message(), vbInformation);
        return;
    }
    if (!key) {
        ShowMsg(kGone, vbInformation);
        return;
    }
    printAgreement(*key, parent);
}

void offerReceipt(qint64 contractId, const SettlementResult& settlement, QWidget* parent)
{
    if (ShowMsg(QStringLiteral("还车结算已保存, 是否打印还车结算单?"), vbYesNo + vbQuestion) != vbYes)
        return;
    printReceipt(contractId, parent, &settlement);
}

} // namespace rental
