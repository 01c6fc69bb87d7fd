#include "rental/rental_edit_window.h"

#include "common/prompts.h"
#include "common/utilities.h"
#include "data/schema_names.h"
#include "data/session.h"
#include "rental/core/amounts.h"
#include "rental/core/fee_computation.h"
#include "rental/paper_offers.h"
#include "rental/rental_form.h"
#include "windows/controls/date_time_picker.h"
#include "windows/controls/usr_combo.h"
#include "windows/support/window_utils.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace rental;

RentalEditWindow::RentalEditWindow(QWidget* parent) : RecordWindow(parent)
{
    setObjectName(QStringLiteral("frm租车Edit"));
    setWindowTitle(QStringLiteral("汽车租赁信息编辑"));
    setTag(this, QString());
    buildWindow();
}

void RentalEditWindow::buildWindow()
{
    auto* outer = new QVBoxLayout(this);

    const EditorButtons buttons = addEditorButtons(outer);
    m_close = buttons.close;
    m_addNew = buttons.addNew;
    m_save = buttons.save;
    m_delete = buttons.remove;

    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("Text2"));
    m_number->setEnabled(false);
    m_plate = new usrCombo(this);
    m_plate->setObjectName(QStringLiteral("Text3"));
    m_plate->setDataSource(QStringLiteral("select \"车牌号码\" from \"车辆信息\" where \"汽车状态\"=?"),
                           {status::vehicleAvailable});
    m_customer = new usrCombo(this);
    m_customer->setObjectName(QStringLiteral("Text4"));
    // Wide enough for "name identity-card-number #ID".
    m_customer->setMinimumWidth(twips(4800));
    m_customer->setDataSource(QStringLiteral("select \"客户信息\" from \"viw客户信息\""));
    m_mode = new usrCombo(this);
    m_mode->setObjectName(QStringLiteral("Text5"));
    m_mode->setDataSource(QStringLiteral("select \"租赁模式\" from \"租赁模式\""));
    m_start = new DateTimePicker(this);
    m_start->setObjectName(QStringLiteral("Text6"));
    m_end = new DateTimePicker(this);
    m_end->setObjectName(QStringLiteral("Text7"));
    m_papers = new QComboBox(this);
    m_papers->setObjectName(QStringLiteral("Text8"));
    m_papers->setEditable(true);
    m_papers->setInsertPolicy(QComboBox::NoInsert);
    m_papers->addItems({status::papersComplete, status::papersIncomplete});
    m_papers->setEditText(status::papersComplete);
    m_rent = new QLineEdit(this);
    m_rent->setObjectName(QStringLiteral("Text9"));
    m_received = new QLineEdit(this);
    m_received->setObjectName(QStringLiteral("Text1"));
    m_compute = makeCommandButton(this, "Command1", QStringLiteral("合计费用"));
    for (QWidget* required : std::initializer_list<QWidget*>{m_number, m_plate, m_customer, m_mode, m_papers})
        setTag(required, QStringLiteral("1"));

    auto* grid = new QGridLayout;
    addField(grid, 0, 0, QStringLiteral("合同编号(*)"), m_number);
    addField(grid, 0, 1, QStringLiteral("车牌ID(*)"), m_plate);
    addField(grid, 1, 0, QStringLiteral("客户ID(*)"), m_customer);
    addField(grid, 1, 1, QStringLiteral("租赁模式(*)"), m_mode);
    addField(grid, 2, 0, QStringLiteral("租车时间(*)"), m_start);
    addField(grid, 2, 1, QStringLiteral("还车时间(*)"), m_end);
    addField(grid, 3, 0, QStringLiteral("证件是否齐全"), m_papers);
    addField(grid, 3, 1, QStringLiteral("租车费用计"), m_rent);
    addField(grid, 4, 0, QStringLiteral("实收押金费用"), m_received);
    grid->addWidget(m_compute, 4, 3, Qt::AlignLeft);
    m_printAgreement = makeCommandButton(this, "cmdPrint", QStringLiteral("打印合同(&H)"));
    grid->addWidget(m_printAgreement, 5, 3, Qt::AlignLeft);
    grid->setColumnMinimumWidth(1, 220);
    grid->setColumnMinimumWidth(3, 220);
    outer->addLayout(grid);

    m_depositNote = new QLabel(this);
    m_depositNote->setObjectName(QStringLiteral("Label10"));
    outer->addWidget(m_depositNote);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("Label1"));
    outer->addWidget(m_summary);

    addRequiredNote(outer);

    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_addNew, &QPushButton::clicked, this, &RentalEditWindow::addNew);
    connect(m_save, &QPushButton::clicked, this, &RentalEditWindow::save);
    connect(m_delete, &QPushButton::clicked, this, &RentalEditWindow::deleteRecord);
    connect(m_compute, &QPushButton::clicked, this, &RentalEditWindow::showFee);
    connect(m_printAgreement, &QPushButton::clicked, this, &RentalEditWindow::printStoredAgreement);
}

void RentalEditWindow::activate()
{
    m_recordId = recordConditionKey();
    if (m_recordId) {
        loadContract();
    } else {
        m_save->setEnabled(false);
        m_delete->setEnabled(false);
        // A contract not yet stored has no agreement to print.
        m_printAgreement->setEnabled(false);
        startNewContract();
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
    for (usrCombo* combo : {m_plate, m_customer, m_mode})
        combo->setKeptText(QString());
    // The number the operator sees; the contract is stored under one taken when it is added.
    m_number->setText(GetTimeStampNo());
}

void RentalEditWindow::loadContract()
{
    try {
        const RecordSet rs =
            gCurrentDb().OpenRecordset(QStringLiteral("select * from \"汽车租赁信息\" where \"ID\"=?"), {*m_recordId});
        if (rs.RecordCount() == 0) {
            ShowMsg(QStringLiteral("该记录已不存在,可能已被删除!"), vbInformation);
            return;
        }
        const auto text = [&](const char* column) {
            const int at = rs.fieldIndex(QString::fromUtf8(column));
            return at < 0 ? QString() : rs.text(0, at).trimmed();
        };
        // What a save or the settlement checks against, so that nothing is written over a
        // change made on another workstation meanwhile.
        m_loadedTexts.clear();
        for (const QString& column : contractWindowColumns()) {
            const int at = rs.fieldIndex(column);
            m_loadedTexts << (at < 0 ? QString() : rs.text(0, at).trimmed());
        }
        const auto value = [&](const char* column) {
            const int at = rs.fieldIndex(QString::fromUtf8(column));
            return at < 0 ? QVariant() : rs.value(0, at);
        };
        m_values.number = text("合同编号");
        m_values.plate = text("车牌ID");
        m_plateOut = text("合同状态") == status::contractOpen ? m_values.plate : QString();
        m_values.customer = text("客户ID");
        m_values.mode = text("租赁模式");
        m_values.start = value("租车时间").toDateTime();
        m_values.plannedReturn = value("还车时间").toDateTime();
        m_values.papers = text("证件是否齐全");
        m_values.rent = readAmount(text("租车费用")).value_or(0);
        m_values.received = readAmount(text("实收押金费用")).value_or(0);
        // Kept for a new contract made from this one ("添加(&A)" in edit mode).
        m_values.note = value("备注");
        m_values.overtimeHours = value("超时时间");
        m_values.fine = value("罚单");
        m_values.returnDate = value("归还日期");
        m_values.fuel = value("加油费");
        m_values.other = value("其它费用");
        m_values.repair = value("维修费用");

        m_number->setText(m_values.number);
        m_plate->setText(m_values.plate);
        m_customer->setText(m_values.customer);
        m_mode->setText(m_values.mode);
        // The contract's own vehicle is "使用中", so not in the list of free ones.
        m_plate->setKeptText(m_values.plate);
        m_customer->setKeptText(m_values.customer);
        m_mode->setKeptText(m_values.mode);
        setPicker(m_start, m_values.start);
        setPicker(m_end, m_values.plannedReturn);
        m_papers->setEditText(m_values.papers);
        m_rent->setText(text("租车费用"));
        m_received->setText(text("实收押金费用"));
    } catch (const DbError& e) {
        ShowMsg(QStringLiteral("读取记录失败: ") + e.message(), vbInformation);
    }
}

bool RentalEditWindow::isChkValuse()
{
    if (!CheckRequired(QList<QWidget*>{m_number, m_plate, m_customer, m_mode, m_papers}))
        return false;
    if (!IsNumberText(m_rent->text().trimmed())) {
        ShowMsg(QStringLiteral("必须填写数字!"), vbInformation);
        m_rent->setFocus(Qt::OtherFocusReason);
        return false;
    }

    FeeInput input;
    input.plate = m_plate->Text().trimmed();
    input.customer = m_customer->Text(); // stored as chosen, blanks and all
    input.mode = m_mode->Text().trimmed();
    input.start = pickerValue(m_start);
    input.end = pickerValue(m_end);

    FeeResult fee;
    try {
        DbFeeLookup lookup;
        fee = computeFee(input, lookup);
    } catch (const DbError& e) {
        ShowMsg(QStringLiteral("计算租金失败: ") + e.message(), vbInformation);
        return false;
    }
    if (!fee.depositPiece.isEmpty())
        m_depositNote->setText(fee.depositPiece);
    if (fee.status != FeeStatus::Ok) {
        ShowMsg(fee.message, vbInformation);
        return false;
    }
    m_summary->setText(fee.oneLine());
    m_rent->setText(plainNumber(fee.rent));

    // What the customer paid must cover the rent and the vehicle's deposit.
    double received = readAmount(m_received->text()).value_or(0);
    if (compareAmounts(received, fee.upFront) < 0) {
        ShowMsg(QStringLiteral("租车实收押金费用 少于汽车租金+汽车担保押金 默认为 他们的合计费用"), vbInformation);
        m_received->setText(plainNumber(fee.upFront));
        received = fee.upFront;
    }

    m_values.number = m_number->text().trimmed();
    m_values.plate = input.plate;
    m_values.customer = input.customer;
    m_values.mode = input.mode;
    m_values.start = input.start;
    m_values.plannedReturn = input.end;
    m_values.papers = m_papers->currentText().trimmed();
    m_values.rent = readAmount(m_rent->text()).value_or(0);
    m_values.received = received;
    return true;
}

bool RentalEditWindow::combosChosen(bool keptCounts)
{
    const std::pair<usrCombo*, const char*> combos[] = {
        {m_plate, "车牌ID"}, {m_customer, "客户ID"}, {m_mode, "租赁模式"}};
    for (const auto& [combo, column] : combos) {
        if (combo->isChosenText(keptCounts))
            continue;
        ShowMsg(QStringLiteral("%1 必须从下拉列表中选择, \"%2\" 不在列表中!")
                    .arg(QString::fromUtf8(column), combo->Text().trimmed()),
                vbInformation);
        combo->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void RentalEditWindow::showFee()
{
    if (usrCombo::refusalInProgress())
        return;
    isChkValuse();
}

void RentalEditWindow::addNew()
{
    // The contract's own stored words count here too: its vehicle is then refused as rented.
    if (usrCombo::refusalInProgress() || !combosChosen(true) || !isChkValuse())
        return;
    ContractValues contract = m_values;
    if (!m_plateOut.isEmpty() && contract.plate == m_plateOut) {
        ShowMsg(QStringLiteral("该车已由本合同租出, 请选择其它车辆!"), vbInformation);
        return;
    }
    contract.number = GetTimeStampNo();
    const ActionResult result = rentOut(gCurrentDb(), contract);
    if (!result.ok()) {
        ShowMsg(result.message, vbInformation);
        return;
    }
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

void RentalEditWindow::save()
{
    if (!m_recordId || usrCombo::refusalInProgress() || !combosChosen(true) || !isChkValuse())
        return;
    const ActionResult result = saveContract(gCurrentDb(), *m_recordId, m_values, m_loadedTexts);
    if (!result.ok()) {
        ShowMsg(result.message, vbInformation);
        return;
    }
    accept();
}

void RentalEditWindow::deleteRecord()
{
    if (usrCombo::refusalInProgress())
        return;
    if (ShowMsg(QStringLiteral("是否删除该记录?"), vbYesNo + vbQuestion) != vbYes)
        return;
    if (!m_recordId) {
        ShowMsg(QStringLiteral("新增模式,无法删除指定记录!"), vbInformation);
        return;
    }
    const ActionResult result = deleteContract(gCurrentDb(), *m_recordId);
    if (!result.ok()) {
        ShowMsg(result.message, vbInformation);
        return;
    }
    accept();
}

void RentalEditWindow::printStoredAgreement()
{
    if (!m_recordId || usrCombo::refusalInProgress())
        return;
    // The agreement shows the contract as stored, not changes not yet saved.
    printAgreement(*m_recordId, this);
}
