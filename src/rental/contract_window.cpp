#include "rental/contract_window.h"

#include "common/prompts.h"
#include "data/session.h"
#include "windows/controls/usr_combo.h"
#include "windows/support/window_utils.h"

#include <QPushButton>

void ContractWindow::showFee()
{
    if (usrCombo::refusalInProgress())
        return;
    isChkValuse();
}

QPushButton* ContractWindow::makeComputeButton()
{
    m_compute = makeCommandButton(this, "Command1", QStringLiteral("合计费用"));
    connect(m_compute, &QPushButton::clicked, this, &ContractWindow::showFee);
    return m_compute;
}

rental::LoadedContract ContractWindow::loadedContract() const
{
    if (!fields().isLoaded())
        return {};
    // Every column of the field table, so that what the window writes back is watched too.
    return fields().loadedTexts();
}

bool ContractWindow::loadedStillStored()
{
    const rental::LoadedContract loaded = loadedContract();
    if (loaded.isEmpty() || !recordId())
        return true;
    QString changed;
    try {
        changed = rental::contractChangedMessage(gCurrentDb(), *recordId(), loaded);
    } catch (const DbError& e) {
        changed = QStringLiteral("数据库操作失败: ") + e.message();
    }
    if (changed.isEmpty())
        return true;
    ShowMsg(changed, vbInformation);
    return false;
}

bool ContractWindow::succeeded(const rental::ActionResult& result)
{
    if (!result.ok())
        ShowMsg(result.message, vbInformation);
    return result.ok();
}

rental::FeeInput ContractWindow::feeInput(const QString& endColumn) const
{
    rental::FeeInput input;
    input.plate = fields().trimmedText(QStringLiteral("车牌ID"));
    input.customer = fields().text(QStringLiteral("客户ID"));
    input.mode = fields().trimmedText(QStringLiteral("租赁模式"));
    input.start = fields().dateTime(QStringLiteral("租车时间"));
    input.end = fields().dateTime(endColumn);
    return input;
}

void ContractWindow::tellRatesUnread(const DbError& e)
{
    ShowMsg(QStringLiteral("计算租金失败: ") + e.message(), vbInformation);
}

void ContractWindow::loadKeptTerms(qint64 contractId)
{
    m_keptTerms.reset();
    try {
        if (std::optional<ContractTerms> terms = readContractTerms(gCurrentDb(), contractId))
            m_keptTerms = KeptTerms{*terms, fields().loadedText(QStringLiteral("车牌ID")),
                                    fields().loadedText(QStringLiteral("客户ID"))};
    } catch (const DbError& e) {
        ShowMsg(QStringLiteral("读取合同条款失败: ") + e.message(), vbInformation);
    }
}
