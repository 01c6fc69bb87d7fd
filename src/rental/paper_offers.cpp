#include "rental/paper_offers.h"

#include "common/prompts.h"
#include "common/utilities.h"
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
    return printPaper(PaperDocument{html(*paper), title, paper->contract.number}, parent);
}

} // namespace

QString printAgreement(qint64 contractId, QWidget* parent, bool reprint)
{
    const QDateTime reprintedAt = reprint ? currentDateTime() : QDateTime();
    return printStored([&](clsCurrentDb& db) { return loadAgreementPaper(db, contractId, reprintedAt); },
                       [](const AgreementPaper& p) { return agreementHtml(p); }, agreementTitle, parent);
}

QString printReceipt(qint64 contractId, QWidget* parent, bool reprint)
{
    const QDateTime reprintedAt = reprint ? currentDateTime() : QDateTime();
    return printStored([&](clsCurrentDb& db) { return loadReceiptPaper(db, contractId, reprintedAt); },
                       [](const ReceiptPaper& p) { return receiptHtml(p); }, receiptTitle, parent);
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
    printAgreement(*key, parent, false);
}

void offerReceipt(qint64 contractId, QWidget* parent)
{
    if (ShowMsg(QStringLiteral("还车结算已保存, 是否打印还车结算单?"), vbYesNo + vbQuestion) != vbYes)
        return;
    printReceipt(contractId, parent, false);
}

} // namespace rental
