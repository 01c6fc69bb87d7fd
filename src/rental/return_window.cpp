#include "rental/return_window.h"

#include "common/amounts.h"
#include "common/prompts.h"
#include "common/utilities.h"
#include "data/session.h"
#include "rental/branch_fields.h"
#include "rental/contract_fields.h"
#include "rental/core/contract_branches.h"
#include "rental/core/overtime.h"
#include "rental/core/settlement.h"
#include "rental/handover_fields.h"
#include "rental/paper_offers.h"
#include "windows/controls/date_time_picker.h"
#include "windows/controls/usr_combo.h"
#include "windows/support/window_utils.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace rental;

ReturnWindow::ReturnWindow(QWidget* parent) : ContractWindow(QStringLiteral("frm还车"), QStringLiteral("还车"), parent)
{
    buildWindow();
}

void ReturnWindow::showEvent(QShowEvent* event)
{
    // Taller than most windows: left to the window system it could be placed with its title
    // bar above the screen.
    if (!event->spontaneous() && !m_placed) {
        m_placed = true;
        PlaceInClientArea(this);
    }
    ContractWindow::showEvent(event);
}

ReturnWindow::~ReturnWindow() = default;

void ReturnWindow::buildWindow()
{
    auto* outer = new QVBoxLayout(this);

    auto* buttons = new QHBoxLayout;
    m_close = makeCommandButton(this, "cmdClose", QStringLiteral("关闭(&C)"));
    m_save = makeCommandButton(this, "cmdSave", QStringLiteral("确定还车(&S)"));
    makeComputeButton();
    for (QPushButton* b : {m_close, m_save, m_compute})
        buttons->addWidget(b);
    buttons->addStretch();
    outer->addLayout(buttons);

    const RecordFields& made = makeFields(returnFields());
    made.control(QStringLiteral("客户ID"))->setMinimumWidth(twips(4800));
    m_plannedReturn = made.control<DateTimePicker>(QStringLiteral("还车时间"));
    m_returnDate = made.control<DateTimePicker>(QStringLiteral("归还日期"));
    m_overtimeHours = made.control<QLineEdit>(QStringLiteral("超时时间"));
    m_actualFee = new QLineEdit(this);
    m_actualFee->setObjectName(QStringLiteral("Text18"));
    m_summary = new QPlainTextEdit(this);
    m_summary->setObjectName(QStringLiteral("Text1"));
    m_summary->setTabChangesFocus(true);
    m_summary->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_summary->setReadOnly(true);

    auto* grid = new QGridLayout;
    made.layOutPairs(grid, 2);
    auto* actualLabel = new QLabel(QStringLiteral("实际租车费用"), this);
    actualLabel->setObjectName(QStringLiteral("lblText18"));
    actualLabel->setBuddy(m_actualFee);
    grid->addWidget(actualLabel, 7, 2, Qt::AlignRight);
    grid->addWidget(m_actualFee, 7, 3);
    QWidget* note = made.control(QStringLiteral("备注"));
    auto* noteLabel = new QLabel(made.field(QStringLiteral("备注"))->label, this);
    noteLabel->setObjectName(QStringLiteral("lblText17"));
    grid->addWidget(noteLabel, 8, 0, Qt::AlignTop | Qt::AlignRight);
    grid->addWidget(note, 8, 1, 1, 3);
    note->setMinimumHeight(twips(900));
    grid->addWidget(m_summary, 9, 0, 1, 4);
    m_summary->setMinimumHeight(twips(1800));
    grid->setColumnMinimumWidth(1, 220);
    grid->setColumnMinimumWidth(3, 220);
    outer->addLayout(grid);
    m_handover = std::make_unique<HandoverFields>(this, HandoverFields::Side::In);
    outer->addWidget(m_handover->box());
    // The figures in are typed after the note, before the computed fee and the summary.
    QWidget* mileageIn = m_handover->fields().control(QStringLiteral("还车里程"));
    QWidget* fuelIn = m_handover->fields().control(QStringLiteral("还车油量"));
    setTabOrder(note, mileageIn);
    setTabOrder(mileageIn, fuelIn);
    m_branches = std::make_unique<BranchFields>(this, BranchFields::Side::In);
    outer->addWidget(m_branches->box());
    // Where the car came back follows the figures in.
    QWidget* actualBranch = m_branches->fields().control(QStringLiteral("实际还车网点"));
    QWidget* fee = m_branches->fields().control(QStringLiteral("异地还车费"));
    setTabOrder(fuelIn, actualBranch);
    setTabOrder(actualBranch, fee);
    setTabOrder(fee, m_actualFee);
    if (auto* combo = qobject_cast<usrCombo*>(actualBranch))
        connect(combo, &QComboBox::currentTextChanged, this, [this] { m_branches->showFee(); });

    addRequiredNote(outer);

    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &ReturnWindow::settle);
    // The overtime follows the dates until the operator types a figure of their own.
    connect(m_overtimeHours, &QLineEdit::textEdited, this, [this] { m_hoursTyped = true; });
    connect(m_returnDate, &QDateTimeEdit::dateTimeChanged, this, &ReturnWindow::suggestOvertime);
    connect(m_plannedReturn, &QDateTimeEdit::dateTimeChanged, this, &ReturnWindow::suggestOvertime);
}

void ReturnWindow::suggestOvertime()
{
    if (m_loading || m_hoursTyped || !isEditMode())
        return;
    // Only the hours the rent over the actual period does not already pay for.
    const QDateTime start = fields().dateTime(QStringLiteral("租车时间"));
    const QDateTime planned = fields().dateTime(QStringLiteral("还车时间"));
    const QDateTime back = fields().dateTime(QStringLiteral("归还日期"));
    const RentalMode mode = modeOf(fields().trimmedText(QStringLiteral("租赁模式")));
    m_overtimeHours->setText(QString::number(suggestedOvertimeHours(mode, start, planned, back)));
}

void ReturnWindow::activate()
{
    if (takeRecordCondition())
        loadContract();
    else
        ClearControls(this);
    m_returnDate->setFocus(Qt::OtherFocusReason);
}

void ReturnWindow::loadContract()
{
    m_hoursTyped = false;
    m_loading = true;
    const auto loaded = qScopeGuard([this] { m_loading = false; });
    const RecordFields::Load outcome =
        fields().load(QStringLiteral("汽车租赁信息"), *recordId(), [this](const RecordSet& rs) {
            // A number column without a value reads as 0.
            const int at = rs.fieldIndex(QStringLiteral("实收押金费用"));
            m_received = at < 0 || rs.isNull(0, at) ? 0.0 : rs.number(0, at);
        });
    if (outcome == RecordFields::Load::NotFound)
        m_save->setEnabled(false);
    if (outcome != RecordFields::Load::Loaded)
        return;
    // The settlement prices at the terms the customer signed.
    loadKeptTerms(*recordId());
    try {
        m_handover->show(readContractCondition(gCurrentDb(), *recordId()));
    } catch (const DbError& e) {
        ShowMsg(QStringLiteral("读取车况失败: ") + e.message(), vbInformation);
    }
    // On a chain: it comes back here, unless the operator says otherwise.
    if (m_branches->inUse()) {
        try {
            const ContractBranches b = readContractBranches(gCurrentDb(), *recordId());
            m_branches->show(*recordId(), b.pickup, b.agreedReturn);
        } catch (const DbError& e) {
            ShowMsg(QStringLiteral("读取网点失败: ") + e.message(), vbInformation);
        }
    }
    // The vehicle comes back now, unless the operator says otherwise; the hours it is late
    // are suggested as overtime.
    m_returnDate->setValue(currentDateTime());
    m_loading = false;
    suggestOvertime();
}

bool ReturnWindow::isChkValuse()
{
    if (!fields().checkRequired())
        return false;
    if (!loadedStillStored())
        return false;
    m_summary->clear();
    // Every character a number character, and the whole a number; an empty field reads as 0.
    if (!fields().checkOwnAndStorable())
        return false;
    ContractCondition condition;
    if (!m_handover->read(condition))
        return false;

    SettlementInput input;
    // The rent runs to the actual return; the customer is stored back trimmed.
    input.fee = feeInput(QStringLiteral("归还日期"));
    input.fee.customer = input.fee.customer.trimmed();
    // What the customer paid at rent-out, as stored.
    input.received = m_received;
    input.fuel = fields().amount(QStringLiteral("加油费"));
    input.fine = fields().amount(QStringLiteral("罚单"));
    input.repair = fields().amount(QStringLiteral("维修费用"));
    input.overtimeHours = fields().amount(QStringLiteral("超时时间"));
    input.other = fields().amount(QStringLiteral("其它费用"));
    if (m_branches->inUse()) {
        m_returnBranch = m_branches->chosenReturn();
        const std::optional<double> fee = m_returnBranch ? m_branches->checkFee() : std::nullopt;
        if (!fee)
            return false;
        input.oneWayFee = *fee;
        input.oneWayLine = m_branches->line();
    }

    const std::optional<SettlementResult> computed =
        withStoredRates([&](FeeLookup& rates) { return computeSettlement(input, rates); }, m_keptTerms);
    if (!computed)
        return false;
    const SettlementResult& s = *computed;
    if (s.status != FeeStatus::Ok) {
        ShowMsg(s.message, vbInformation);
        return false;
    }
    m_summary->setPlainText(s.lines.join(QLatin1Char('\n')));
    const std::optional<double> driven = condition.distance();
    m_handover->note()->setText(driven ? QStringLiteral("行驶里程: %1 km").arg(plainNumber(*driven)) : QString());
    m_actualFee->setText(plainNumber(s.actualFee));

    m_values = SettlementValues{.actualFee = s.actualFee,
                                .customer = input.fee.customer,
                                .mode = input.fee.mode,
                                .start = input.fee.start,
                                .plannedReturn = fields().dateTime(QStringLiteral("还车时间")),
                                .papers = fields().trimmedText(QStringLiteral("证件是否齐全")),
                                .returnDate = input.fee.end,
                                .fuel = input.fuel,
                                .fine = input.fine,
                                .repair = input.repair,
                                .overtimeHours = input.overtimeHours,
                                .other = input.other,
                                .note = fields().trimmedText(QStringLiteral("备注")),
                                .units = double(s.fee.unitCount),
                                .weekendDays = double(s.fee.weekendDays),
                                .undiscounted = s.fee.undiscounted,
                                .rent = s.fee.rent,
                                .overtimeRate = s.overtimeRate,
                                .overtimeFee = s.overtimeFee,

                                .mileageIn = condition.mileageIn,
                                .fuelIn = condition.fuelIn,
                                .returnBranch = m_branches->inUse() ? m_returnBranch : std::nullopt,
                                .oneWayFee = s.oneWayFee};
    return true;
}

void ReturnWindow::settle()
{
    if (!isEditMode() || usrCombo::refusalInProgress() || !isChkValuse())
        return;
    if (!succeeded(settleContract(gCurrentDb(), *recordId(), m_values, loadedContract())))
        return;
    offerReceipt(*recordId(), this);
    accept();
}
