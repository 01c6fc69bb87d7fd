#include "rental/rental_edit_window.h"

#include "common/amounts.h"
#include "common/prompts.h"
#include "common/utilities.h"
#include "data/schema_names.h"
#include "data/session.h"
#include "data/settings.h"
#include "data/workstation_branch.h"
#include "rental/branch_fields.h"
#include "rental/contract_fields.h"
#include "rental/core/contract_branches.h"
#include "rental/core/fee_computation.h"
#include "rental/core/fitness.h"
#include "rental/core/reservation_actions.h"
#include "rental/handover_fields.h"
#include "rental/paper_offers.h"
#include "windows/controls/usr_combo.h"
#include "windows/support/window_utils.h"

#include <QAbstractSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <algorithm>

using namespace rental;

namespace {
// Added to the caption while the window picks a booking up.
const QString kPickUpCaption = QStringLiteral("  取车: 预约 ");
} // namespace

RentalEditWindow::RentalEditWindow(QWidget* parent)
    : ContractWindow(QStringLiteral("frm租车Edit"), QStringLiteral("汽车租赁信息编辑"), parent)
{
    buildWindow();
}

RentalEditWindow::~RentalEditWindow() = default;

void RentalEditWindow::buildWindow()
{
    auto* outer = new QVBoxLayout(this);

    addEditorButtons(outer);
    const RecordFields& made = makeFields(contractEditorFields());
    m_number = made.control<QLineEdit>(QStringLiteral("合同编号"));
    showNumberOnly(m_number);
    m_plate = made.control<usrCombo>(QStringLiteral("车牌ID"));
    m_customer = made.control<usrCombo>(QStringLiteral("客户ID"));
    // Wide enough for "name identity-card-number #ID".
    m_customer->setMinimumWidth(twips(4800));
    m_rent = made.control<QLineEdit>(QStringLiteral("租车费用"));
    m_received = made.control<QLineEdit>(QStringLiteral("实收押金费用"));
    makeComputeButton();

    auto* grid = new QGridLayout;
    made.layOutPairs(grid, 2);
    grid->addWidget(m_compute, 4, 3, Qt::AlignLeft);
    m_print = makeCommandButton(this, "cmdPrint", QStringLiteral("打印合同(&H)"));
    grid->addWidget(m_print, 5, 3, Qt::AlignLeft);
    grid->setColumnMinimumWidth(1, 220);
    grid->setColumnMinimumWidth(3, 220);
    outer->addLayout(grid);
    m_handover = std::make_unique<HandoverFields>(this, HandoverFields::Side::Out);
    outer->addWidget(m_handover->box());
    m_branches = std::make_unique<BranchFields>(this, BranchFields::Side::Out);
    outer->addWidget(m_branches->box());
    // The branch the car comes back to right after the figures out.
    QWidget* fuelOut = m_handover->fields().control(QStringLiteral("出车油量"));
    QWidget* returnBranch = m_branches->fields().control(QStringLiteral("还车网点"));
    QWidget* fee = m_branches->fields().control(QStringLiteral("异地还车费"));
    QWidget::setTabOrder(fuelOut, returnBranch);
    QWidget::setTabOrder(returnBranch, fee);
    if (auto* combo = qobject_cast<usrCombo*>(returnBranch))
        connect(combo, &QComboBox::currentTextChanged, this, [this] { m_branches->showFee(); });

    m_depositNote = new QLabel(this);
    m_depositNote->setObjectName(QStringLiteral("Label10"));
    outer->addWidget(m_depositNote);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("Label1"));
    outer->addWidget(m_summary);
    // A pickup's advance and what is left to take; read-only, next in the tab order after the
    // amount received, so that it can be read and copied.
    m_advanceNote = new QLineEdit(this);
    m_advanceNote->setObjectName(QStringLiteral("txtAdvance"));
    m_advanceNote->setReadOnly(true);
    m_advanceNote->setVisible(false);
    outer->insertWidget(outer->indexOf(m_handover->box()), m_advanceNote);
    QWidget::setTabOrder(m_received, m_advanceNote);

    addRequiredNote(outer);

    connect(m_addNew, &QPushButton::clicked, this, &RentalEditWindow::addNew);
    connect(m_save, &QPushButton::clicked, this, &RentalEditWindow::save);
    connect(m_delete, &QPushButton::clicked, this, &RentalEditWindow::deleteRecord);
    connect(m_print, &QPushButton::clicked, this, &RentalEditWindow::printStoredAgreement);
    connect(m_plate, &QComboBox::currentTextChanged, this, &RentalEditWindow::showFitness);
    connect(m_customer, &QComboBox::currentTextChanged, this, &RentalEditWindow::showFitness);
    followPeriodAndFigures(QStringLiteral("还车时间"));
}

void RentalEditWindow::showEstimate()
{
    const FeeInput input = feeInput(QStringLiteral("还车时间"));
    if (input.plate.isEmpty() || input.customer.trimmed().isEmpty() || input.mode.isEmpty()) {
        m_summary->clear();
        return;
    }
    const std::optional<FeeResult> fee = estimateFee(input, isEditMode() ? m_keptTerms : std::nullopt);
    if (!fee)
        return;
    if (!fee->depositPiece.isEmpty())
        m_depositNote->setText(fee->depositPiece);
    if (fee->status != FeeStatus::Ok) {
        m_summary->setText(fee->message);
        m_rent->clear();
        return;
    }
    m_summary->setText(fee->oneLine());
    m_rent->setText(plainNumber(fee->rent));
}

void RentalEditWindow::showFitness()
{
    const QString plate = m_plate->currentText().trimmed();
    const QString customer = m_customer->currentText();
    try {
        clsCurrentDb& db = gCurrentDb();
        const auto papers = plate.isEmpty() ? std::nullopt : papersOfPlate(db, plate);
        const auto standing = customer.trimmed().isEmpty() ? std::nullopt : standingOfContractCustomer(db, customer);
        QStringList lines;
        if (!customer.trimmed().isEmpty())
            lines << QStringLiteral("客户: ") + standingSummary(standing);
        if (!plate.isEmpty())
            lines << QStringLiteral("车辆: ") + papersSummary(papers);
        m_handover->note()->setText(lines.join(QLatin1Char('\n')));
        // A new contract's car leaves at the mileage it came back with last time.
        RecordFields& f = m_handover->fields();
        if (!isEditMode() && papers && papers->mileage && f.trimmedText(QStringLiteral("出车里程")).isEmpty())
            f.setText(QStringLiteral("出车里程"), plainNumber(*papers->mileage));
    } catch (const DbError& e) {
        m_handover->note()->setText(QStringLiteral("驾驶证和车辆证件读取失败: ") + e.message());
    }
}

void RentalEditWindow::activate()
{
    if (takeRecordCondition()) {
        loadContract();
    } else {
        // A contract not yet stored has no agreement to print.
        m_print->setEnabled(false);
        startNewContract();
        if (m_reservationId)
            fillFromReservation();
    }
    // A contract's own vehicle is in use, so not in the list of free ones: the focus starts
    // elsewhere, or the first click anywhere would be refused by the vehicle box.
    if (isEditMode())
        m_customer->setFocus(Qt::OtherFocusReason);
    else
        m_plate->setFocus(Qt::OtherFocusReason);
}

void RentalEditWindow::startNewContract()
{
    ClearControls(this);
    fields().forgetKeptWords();
    // The contract is stored under a number taken when it is added, told to the operator then.
    m_number->setText(kNumberOnSave);
    m_branches->startHere();
}

void RentalEditWindow::takeFromReservation(qint64 reservationId)
{
    m_reservationId = reservationId;
}

void RentalEditWindow::fillFromReservation()
{
    try {
        const RecordSet rs = gCurrentDb().OpenRecordset(
            QStringLiteral("select \"预约编号\",\"车牌ID\",\"客户ID\",\"租赁模式\",\"取车时间\",\"还车时间\","
                           "\"预付定金\" from \"预约信息\" where \"ID\"=?"),
            {*m_reservationId});
        if (rs.RecordCount() == 0) {
            ShowMsg(QStringLiteral("该预约已不存在!"), vbInformation);
            m_reservationId.reset();
            return;
        }
        setWindowTitle(windowTitle() + kPickUpCaption + rs.text(0, 0));
        m_bookedPickup = rs.dateTime(0, 4);
        m_advance = rs.number(0, 6);
        fields().setText(QStringLiteral("车牌ID"), rs.text(0, 1));
        fields().setText(QStringLiteral("客户ID"), rs.text(0, 2));
        fields().setText(QStringLiteral("租赁模式"), rs.text(0, 3));
        // The contract runs from the hand-over to the booked return: the start is the moment
        // of 添加, not to be chosen.
        fields().setText(QStringLiteral("租车时间"), formatDateTime(currentDateTime()));
        if (auto* start = fields().control<QAbstractSpinBox>(QStringLiteral("租车时间")))
            start->setReadOnly(true);
        fields().setText(QStringLiteral("还车时间"), rs.text(0, 5));
    } catch (const DbError& e) {
        ShowMsg(QStringLiteral("读取预约失败: ") + e.message(), vbInformation);
        m_reservationId.reset();
        return;
    }
    // What the customer owes in all, the advance counted in.
    const FeeInput input = feeInput(QStringLiteral("还车时间"));
    const std::optional<FeeResult> fee = withStoredRates([&](FeeLookup& rates) { return computeFee(input, rates); });
    if (fee && fee->status == FeeStatus::Ok) {
        m_rent->setText(plainNumber(fee->rent));
        m_received->setText(plainNumber(std::max(fee->upFront, m_advance)));
        m_summary->setText(fee->oneLine());
        if (!fee->depositPiece.isEmpty())
            m_depositNote->setText(fee->depositPiece);
    } else {
        m_received->setText(plainNumber(m_advance));
    }
    showAdvance();
    connect(m_received, &QLineEdit::textChanged, this, &RentalEditWindow::showAdvance);
}

void RentalEditWindow::showAdvance()
{
    if (!m_reservationId) {
        m_advanceNote->setVisible(false);
        return;
    }
    const double received = readAmount(m_received->text()).value_or(0);
    m_advanceNote->setText(
        QStringLiteral("预约已付定金 %1 元, 本次还应收取 %2 元 (实收押金费用 %3 元减去定金)")
            .arg(plainNumber(m_advance), plainNumber(std::max(0.0, received - m_advance)), plainNumber(received)));
    m_advanceNote->setCursorPosition(0);
    m_advanceNote->setVisible(true);
}

double RentalEditWindow::earlyPickUpHours()
{
    const std::optional<double> hours = readAmount(ReadIni(QStringLiteral("EarlyPickUpHours"), QStringLiteral("2")));
    return hours && *hours >= 0 ? *hours : 2.0;
}

bool RentalEditWindow::pickUpNowAgreed(const QDateTime& now)
{
    const qint64 early = now.secsTo(m_bookedPickup);
    if (!m_bookedPickup.isValid() || early <= earlyPickUpHours() * 3600)
        return true;
    return ShowMsg(QStringLiteral("预约的取车时间是 %1, 现在是 %2, 提前 %3 小时取车。\n是否现在取车? "
                                  "合同的租车时间记为现在。")
                       .arg(formatDateTime(m_bookedPickup), formatDateTime(now), plainNumber(early / 360 / 10.0)),
                   vbYesNo + vbQuestion) == vbYes;
}

void RentalEditWindow::loadContract()
{
    // An opened contract is priced at the terms its customer signed.
    loadKeptTerms(*recordId());
    // The fields show the contract (the vehicle's own word is kept: "使用中", it is not in the
    // list of free ones); the field variables take it as stored.
    fields().load(QStringLiteral("汽车租赁信息"), *recordId(), [this](const RecordSet& rs) {
        const auto value = [&](const char* column) { return rs.value(0, QString::fromUtf8(column)); };
        const RecordFields& loaded = fields();
        m_values.number = loaded.loadedText(QStringLiteral("合同编号"));
        m_values.plate = loaded.loadedText(QStringLiteral("车牌ID"));
        m_plateOut = value("合同状态").toString().trimmed() == status::contractOpen ? m_values.plate : QString();
        m_values.customer = loaded.loadedText(QStringLiteral("客户ID"));
        m_values.mode = loaded.loadedText(QStringLiteral("租赁模式"));
        m_values.start = value("租车时间").toDateTime();
        m_values.plannedReturn = value("还车时间").toDateTime();
        m_values.papers = loaded.loadedText(QStringLiteral("证件是否齐全"));
        m_values.rent = readAmount(loaded.loadedText(QStringLiteral("租车费用"))).value_or(0);
        m_values.received = readAmount(loaded.loadedText(QStringLiteral("实收押金费用"))).value_or(0);
        // Kept for a new contract made from this one ("添加(&A)" in edit mode).
        m_values.note = value("备注");
        m_values.overtimeHours = value("超时时间");
        m_values.fine = value("罚单");
        m_values.returnDate = value("归还日期");
        m_values.fuel = value("加油费");
        m_values.other = value("其它费用");
        m_values.repair = value("维修费用");
    });
    // The figures out belong to the stored contract: shown, not changed here.
    try {
        m_handover->show(readContractCondition(gCurrentDb(), *recordId()));
    } catch (const DbError& e) {
        ShowMsg(QStringLiteral("读取车况失败: ") + e.message(), vbInformation);
    }
    for (const EditorField& f : m_handover->fields().fields())
        m_handover->fields().control(f.column)->setEnabled(false);
    if (m_branches->inUse()) {
        try {
            const ContractBranches b = readContractBranches(gCurrentDb(), *recordId());
            m_branches->show(*recordId(), b.pickup, b.agreedReturn);
        } catch (const DbError& e) {
            ShowMsg(QStringLiteral("读取网点失败: ") + e.message(), vbInformation);
        }
        // The branches are those of the contract as made: shown, not changed here.
        m_branches->fields().control(QStringLiteral("还车网点"))->setEnabled(false);
    }
    showFitness();
}

bool RentalEditWindow::isChkValuse()
{
    if (!fields().checkRequired() || !fields().checkOwnAndStorable())
        return false;
    ContractCondition out;
    if (!isEditMode() && !m_handover->read(out))
        return false;
    if (!loadedStillStored())
        return false;

    // The customer is stored as chosen, blanks and all.
    const FeeInput input = feeInput(QStringLiteral("还车时间"));

    const std::optional<FeeResult> computed =
        withStoredRates([&](FeeLookup& rates) { return computeFee(input, rates); },
                        isEditMode() && !m_pricingNew ? m_keptTerms : std::nullopt);
    if (!computed)
        return false;
    const FeeResult& fee = *computed;
    if (!fee.depositPiece.isEmpty())
        m_depositNote->setText(fee.depositPiece);
    if (fee.status != FeeStatus::Ok) {
        ShowMsg(fee.message, vbInformation);
        return false;
    }
    m_summary->setText(fee.oneLine());
    m_rent->setText(plainNumber(fee.rent));

    // What the customer paid must cover the rent and the vehicle's deposit.
    double received = fields().amount(QStringLiteral("实收押金费用"));
    if (compareAmounts(received, fee.upFront) < 0) {
        ShowMsg(QStringLiteral("租车实收押金费用 少于汽车租金+汽车担保押金 默认为 他们的合计费用"), vbInformation);
        m_received->setText(plainNumber(fee.upFront));
        received = fee.upFront;
    }

    m_values.number = fields().trimmedText(QStringLiteral("合同编号"));
    m_values.plate = input.plate;
    m_values.customer = input.customer;
    m_values.mode = input.mode;
    m_values.start = input.start;
    m_values.plannedReturn = input.end;
    m_values.papers = fields().trimmedText(QStringLiteral("证件是否齐全"));
    m_values.rent = fields().amount(QStringLiteral("租车费用"));
    m_values.received = received;
    if (m_branches->inUse() && !isEditMode()) {
        m_returnBranch = m_branches->chosenReturn();
        if (!m_returnBranch || !m_branches->checkFee())
            return false;
        m_values.pickupBranch = workstationBranch().id;
        m_values.returnBranch = m_returnBranch;
    }
    if (!isEditMode()) {
        m_values.mileageOut = out.mileageOut;
        m_values.fuelOut = out.fuelOut;
    }
    return true;
}

void RentalEditWindow::addNew()
{
    m_pricingNew = true;
    const auto priced = qScopeGuard([this] { m_pricingNew = false; });
    // The contract's own stored words count here too: its vehicle is then refused as rented.
    // The fields' own checks and the rent first, as "合计费用" makes them; the drop-down lists
    // after.
    // A pickup rents from the moment of the hand-over: the rent is counted from now.
    const QDateTime now = currentDateTime();
    if (m_reservationId)
        fields().setText(QStringLiteral("租车时间"), formatDateTime(now));
    if (usrCombo::refusalInProgress() || !isChkValuse() || !fields().combosChosen(true))
        return;
    if (m_reservationId && !pickUpNowAgreed(now))
        return;
    ContractValues contract = m_values;
    if (!m_plateOut.isEmpty() && contract.plate == m_plateOut) {
        ShowMsg(QStringLiteral("该车已由本合同租出, 请选择其它车辆!"), vbInformation);
        return;
    }
    if (m_reservationId) {
        pickUp(contract);
        return;
    }
    if (!succeeded(rentOutNumbered(gCurrentDb(), contract, currentDateTime())))
        return;
    offerAgreement(contract.number, this);
    if (ShowMsg(QStringLiteral("新增记录成功,是否继续新增?"), vbYesNo + vbQuestion) != vbYes) {
        accept();
        return;
    }
    startNewContract();
    // The vehicle just rented is no longer offered.
    try {
        m_plate->DataShow();
    } catch (const DbError& e) {
        ShowMsg(QStringLiteral("下拉列表读取失败: ") + e.message(), vbInformation);
    }
}

void RentalEditWindow::pickUp(ContractValues& contract)
{
    if (!succeeded(pickUpReservation(gCurrentDb(), *m_reservationId, contract, currentDateTime())))
        return;
    // One question, then the window closes: a booking is picked up once.
    offerAgreement(contract.number, this);
    accept();
}

void RentalEditWindow::save()
{
    if (!isEditMode() || usrCombo::refusalInProgress() || !isChkValuse() || !fields().combosChosen(true))
        return;
    if (!succeeded(saveContract(gCurrentDb(), *recordId(), m_values, loadedContract())))
        return;
    accept();
}

void RentalEditWindow::deleteRecord()
{
    if (!confirmDelete())
        return;
    if (!succeeded(deleteContract(gCurrentDb(), *recordId())))
        return;
    accept();
}

void RentalEditWindow::printStoredAgreement()
{
    if (!isEditMode() || usrCombo::refusalInProgress())
        return;
    // The agreement shows the contract as stored, not changes not yet saved.
    printAgreement(*recordId(), this);
}
