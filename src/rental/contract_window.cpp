#include "rental/contract_window.h"

#include "common/prompts.h"
#include "data/session.h"
#include "windows/controls/date_time_picker.h"
#include "windows/controls/period_pickers.h"
#include "windows/controls/usr_combo.h"
#include "windows/support/window_utils.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

void ContractWindow::showFee()
{
    if (usrCombo::refusalInProgress())
        return;
    isChkValuse();
}

void ContractWindow::showNumberOnly(QLineEdit* number)
{
    number->setEnabled(true);
    number->setReadOnly(true);
    number->setFocusPolicy(Qt::ClickFocus);
}

void ContractWindow::followPeriodAndFigures(const QString& endColumn)
{
    auto* start = fields().control<DateTimePicker>(QStringLiteral("租车时间"));
    if (!start) // the booking's pick-up
        start = fields().control<DateTimePicker>(QStringLiteral("取车时间"));
    auto* end = fields().control<DateTimePicker>(endColumn);
    new PeriodPickers(start, end, this);
    m_estimate = new QTimer(this);
    m_estimate->setSingleShot(true);
    m_estimate->setInterval(150); // once typing pauses, not at every key
    connect(m_estimate, &QTimer::timeout, this, &ContractWindow::showEstimate);
    for (const QString& column : {QStringLiteral("车牌ID"), QStringLiteral("客户ID"), QStringLiteral("租赁模式")})
        connect(fields().control<QComboBox>(column), &QComboBox::currentTextChanged, this,
                &ContractWindow::estimateSoon);
    for (DateTimePicker* picker : {start, end})
        connect(picker, &QDateTimeEdit::dateTimeChanged, this, &ContractWindow::estimateSoon);
}

void ContractWindow::estimateSoon()
{
    if (m_estimate && !m_opening)
        m_estimate->start();
}

void ContractWindow::showEvent(QShowEvent* event)
{
    m_opening = true;
    RecordWindow::showEvent(event);
    m_opening = false;
    if (!isEditMode())
        estimateSoon();
}

std::optional<rental::FeeResult> ContractWindow::estimateFee(const rental::FeeInput& input,
                                                             const std::optional<KeptTerms>& kept)
{
    try {
        rental::DbFeeLookup today;
        if (kept) {
            rental::KeptTermsLookup agreed(kept->terms, kept->plate, kept->customer, today);
            return rental::computeFee(input, agreed);
        }
        return rental::computeFee(input, today);
    } catch (const DbError&) {
        return std::nullopt;
    }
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
