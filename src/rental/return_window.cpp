#include "rental/return_window.h"

#include "common/prompts.h"
#include "common/utilities.h"
#include "data/session.h"
#include "rental/core/amounts.h"
#include "rental/core/overtime.h"
#include "rental/core/settlement.h"
#include "rental/paper_offers.h"
#include "rental/rental_form.h"
#include "windows/controls/date_time_picker.h"
#include "windows/controls/usr_combo.h"
#include "windows/support/window_utils.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

using namespace rental;

namespace {

QLineEdit* shownOnly(QLineEdit* field)
{
    field->setEnabled(false);
    return field;
}

QPlainTextEdit* multiLine(QWidget* parent, const char* objectName)
{
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setTabChangesFocus(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return box;
}

} // namespace

ReturnWindow::ReturnWindow(QWidget* parent) : RecordWindow(parent)
{
    setObjectName(QStringLiteral("frm还车"));
    setWindowTitle(QStringLiteral("还车"));
    setTag(this, QString());
    buildWindow();
}

QLineEdit* ReturnWindow::lineField(const char* objectName)
{
    auto* field = new QLineEdit(this);
    field->setObjectName(QString::fromLatin1(objectName));
    return field;
}

void ReturnWindow::buildWindow()
{
    auto* outer = new QVBoxLayout(this);

    auto* buttons = new QHBoxLayout;
    m_close = makeCommandButton(this, "cmdClose", QStringLiteral("关闭(&C)"));
    m_save = makeCommandButton(this, "cmdSave", QStringLiteral("确定还车(&S)"));
    m_compute = makeCommandButton(this, "Command1", QStringLiteral("合计费用"));
    for (QPushButton* b : {m_close, m_save, m_compute})
        buttons->addWidget(b);
    buttons->addStretch();
    outer->addLayout(buttons);

    m_number = shownOnly(lineField("Text2"));
    m_plate = new usrCombo(this);
    m_plate->setObjectName(QStringLiteral("Text3"));
    m_plate->setDataSource(QStringLiteral("select \"车牌号码\" from \"车辆信息\""));
    m_plate->setEnabled(false);
    m_customer = shownOnly(lineField("Text4"));
    m_customer->setMinimumWidth(twips(4800));
    m_mode = shownOnly(lineField("Text5"));
    // The rental period is the contract's: shown here, not edited (neither typing nor the wheel
    // changes it), and stored back as it was loaded.
    m_start = new DateTimePicker(this);
    m_start->setObjectName(QStringLiteral("Text6"));
    m_start->setReadOnly(true);
    m_planned = new DateTimePicker(this);
    m_planned->setObjectName(QStringLiteral("Text7"));
    m_planned->setReadOnly(true);
    m_papers = shownOnly(lineField("Text8"));
    m_rent = shownOnly(lineField("Text9"));
    m_paid = shownOnly(lineField("Text10"));
    m_back = new DateTimePicker(this);
    m_back->setObjectName(QStringLiteral("Text11"));
    m_fuel = lineField("Text12");
    m_fine = lineField("Text13");
    m_repair = lineField("Text14");
    m_hours = lineField("Text15");
    m_other = lineField("Text16");
    m_note = multiLine(this, "Text17");
    m_actual = lineField("Text18");
    m_summary = multiLine(this, "Text1");
    m_summary->setReadOnly(true);
    for (QWidget* required : std::initializer_list<QWidget*>{m_number, m_customer, m_mode})
        setTag(required, QStringLiteral("1"));

    auto* grid = new QGridLayout;
    addField(grid, 0, 0, QStringLiteral("合同编号(*)"), m_number);
    addField(grid, 0, 1, QStringLiteral("车牌ID(*)"), m_plate);
    addField(grid, 1, 0, QStringLiteral("客户ID(*)"), m_customer);
    addField(grid, 1, 1, QStringLiteral("租赁模式(*)"), m_mode);
    addField(grid, 2, 0, QStringLiteral("租车时间(*)"), m_start);
    addField(grid, 2, 1, QStringLiteral("还车时间(*)"), m_planned);
    addField(grid, 3, 0, QStringLiteral("证件是否齐全"), m_papers);
    addField(grid, 3, 1, QStringLiteral("租车费用"), m_rent);
    addField(grid, 4, 0, QStringLiteral("实收押金费用"), m_paid);
    addField(grid, 4, 1, QStringLiteral("归还日期"), m_back);
    addField(grid, 5, 0, QStringLiteral("加油费"), m_fuel);
    addField(grid, 5, 1, QStringLiteral("罚单"), m_fine);
    addField(grid, 6, 0, QStringLiteral("维修费用"), m_repair);
    addField(grid, 6, 1, QStringLiteral("超时时间"), m_hours);
    addField(grid, 7, 0, QStringLiteral("其它费用"), m_other);
    addField(grid, 7, 1, QStringLiteral("实际租车费用"), m_actual);
    auto* noteLabel = new QLabel(QStringLiteral("备注"), this);
    noteLabel->setObjectName(QStringLiteral("lblText17"));
    grid->addWidget(noteLabel, 8, 0, Qt::AlignTop | Qt::AlignRight);
    grid->addWidget(m_note, 8, 1, 1, 3);
    m_note->setMinimumHeight(twips(900));
    grid->addWidget(m_summary, 9, 0, 1, 4);
    m_summary->setMinimumHeight(twips(1800));
    grid->setColumnMinimumWidth(1, 220);
    grid->setColumnMinimumWidth(3, 220);
    outer->addLayout(grid);

    addRequiredNote(outer);

    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &ReturnWindow::settle);
    connect(m_compute, &QPushButton::clicked, this, &ReturnWindow::showFee);
    // The overtime follows the dates until the operator types a figure of their own.
    connect(m_hours, &QLineEdit::textEdited, this, [this] { m_hoursTyped = true; });
    connect(m_back, &QDateTimeEdit::dateTimeChanged, this, &ReturnWindow::suggestOvertime);
    connect(m_planned, &QDateTimeEdit::dateTimeChanged, this, &ReturnWindow::suggestOvertime);
}

void ReturnWindow::suggestOvertime()
{
    if (m_loading || m_hoursTyped || !m_recordId)
        return;
    m_hours->setText(QString::number(wholeHoursLate(pickerValue(m_planned), pickerValue(m_back))));
}

void ReturnWindow::activate()
{
    m_recordId = recordConditionKey();
    if (m_recordId) {
        loadContract();
    } else {
        m_save->setEnabled(false);
        ClearControls(this);
    }
    m_back->setFocus(Qt::OtherFocusReason);
}

void ReturnWindow::loadContract()
{
    m_hoursTyped = false;
    m_loading = true;
    const auto loaded = qScopeGuard([this] { m_loading = false; });
    try {
        const RecordSet rs =
            gCurrentDb().OpenRecordset(QStringLiteral("select * from \"汽车租赁信息\" where \"ID\"=?"), {*m_recordId});
        if (rs.RecordCount() == 0) {
            ShowMsg(QStringLiteral("该记录已不存在,可能已被删除!"), vbInformation);
            m_save->setEnabled(false);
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
        // A number column without a value reads as 0.
        const auto number = [&](const char* column) {
            const int at = rs.fieldIndex(QString::fromUtf8(column));
            return at < 0 || rs.isNull(0, at) ? 0.0 : rs.number(0, at);
        };
        const auto date = [&](const char* column) {
            const int at = rs.fieldIndex(QString::fromUtf8(column));
            return at < 0 || rs.isNull(0, at) ? QDateTime() : rs.dateTime(0, at);
        };
        m_number->setText(text("合同编号"));
        m_plate->setText(text("车牌ID"));
        m_customer->setText(text("客户ID"));
        m_mode->setText(text("租赁模式"));
        setPicker(m_start, date("租车时间"));
        setPicker(m_planned, date("还车时间"));
        m_papers->setText(text("证件是否齐全"));
        m_note->setPlainText(text("备注"));
        m_collected = number("实收押金费用");
        m_rent->setText(plainNumber(number("租车费用")));
        m_paid->setText(plainNumber(m_collected));
        m_fuel->setText(plainNumber(number("加油费")));
        m_fine->setText(plainNumber(number("罚单")));
        m_repair->setText(plainNumber(number("维修费用")));
        m_hours->setText(plainNumber(number("超时时间")));
        m_other->setText(plainNumber(number("其它费用")));
        // The vehicle comes back now, unless the operator says otherwise; the hours it is late
        // are suggested as overtime.
        m_back->setValue(currentDateTime());
        m_loading = false;
        suggestOvertime();
    } catch (const DbError& e) {
        ShowMsg(QStringLiteral("读取记录失败: ") + e.message(), vbInformation);
    }
}

bool ReturnWindow::isChkValuse()
{
    if (!CheckRequired(QList<QWidget*>{m_number, m_customer, m_mode}))
        return false;
    m_summary->clear();

    // Every character a number character, and the whole a number; an empty field reads as 0.
    double amounts[6] = {};
    QLineEdit* const numberFields[6] = {m_rent, m_fuel, m_fine, m_repair, m_hours, m_other};
    for (int i = 0; i < 6; ++i) {
        QLineEdit* field = numberFields[i];
        const QString t = field->text().trimmed();
        const std::optional<double> value = readAmount(t);
        if (!IsNumberText(t) || (!t.isEmpty() && !value)) {
            ShowMsg(QStringLiteral("必须填写数字!"), vbInformation);
            field->setFocus(Qt::OtherFocusReason);
            return false;
        }
        amounts[i] = value.value_or(0);
    }

    SettlementInput input;
    input.fee.plate = m_plate->Text().trimmed();
    input.fee.customer = m_customer->text().trimmed();
    input.fee.mode = m_mode->text().trimmed();
    input.fee.start = pickerValue(m_start);
    input.fee.end = pickerValue(m_back);
    // What the customer paid at rent-out, as stored.
    input.collected = m_collected;
    input.fuel = amounts[1];
    input.fine = amounts[2];
    input.repair = amounts[3];
    input.overtimeHours = amounts[4];
    input.other = amounts[5];

    SettlementResult s;
    try {
        DbFeeLookup lookup;
        s = computeSettlement(input, lookup);
    } catch (const DbError& e) {
        ShowMsg(QStringLiteral("计算租金失败: ") + e.message(), vbInformation);
        return false;
    }
    if (s.status != FeeStatus::Ok) {
        ShowMsg(s.message, vbInformation);
        return false;
    }
    m_summary->setPlainText(s.lines.join(QLatin1Char('\n')));
    m_settlement = s;
    m_actual->setText(plainNumber(s.actualFee));

    m_values.actualFee = s.actualFee;
    m_values.customer = input.fee.customer;
    m_values.mode = input.fee.mode;
    m_values.start = input.fee.start;
    m_values.plannedReturn = pickerValue(m_planned);
    m_values.papers = m_papers->text().trimmed();
    m_values.returnDate = input.fee.end;
    m_values.fuel = input.fuel;
    m_values.fine = input.fine;
    m_values.repair = input.repair;
    m_values.overtimeHours = input.overtimeHours;
    m_values.other = input.other;
    m_values.note = m_note->toPlainText().trimmed();
    return true;
}

void ReturnWindow::showFee()
{
    if (usrCombo::refusalInProgress())
        return;
    isChkValuse();
}

void ReturnWindow::settle()
{
    if (!m_recordId || usrCombo::refusalInProgress() || !isChkValuse())
        return;
    const ActionResult result = settleContract(gCurrentDb(), *m_recordId, m_values, m_loadedTexts);
    if (!result.ok()) {
        ShowMsg(result.message, vbInformation);
        return;
    }
    offerReceipt(*m_recordId, m_settlement, this);
    accept();
}
