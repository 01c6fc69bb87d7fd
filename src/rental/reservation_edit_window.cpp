#include "rental/reservation_edit_window.h"

#include "common/prompts.h"
#include "common/utilities.h"
#include "data/reservation_table.h"
#include "data/session.h"
#include "rental/core/fee_computation.h"
#include "windows/controls/usr_combo.h"
#include "windows/support/window_utils.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace rental;

namespace {

EditorField field(const char* objectName, ControlKind kind, const char* label, const char* column,
                  bool required = false)
{
    EditorField f;
    f.objectName = QString::fromLatin1(objectName);
    f.kind = kind;
    f.label = QString::fromUtf8(label);
    f.column = QString::fromUtf8(column);
    f.required = required;
    return f;
}

QList<EditorField> reservationFields()
{
    using K = ControlKind;
    EditorField number = field("Text2", K::Line, "预约编号(*)", "预约编号", true);
    number.shownOnly = true;
    // Any car: one out today may be booked for next week.
    EditorField plate = field("Text3", K::DataCombo, "车牌ID(*)", "车牌ID", true);
    plate.dataSource = QStringLiteral("select \"车牌号码\" from \"车辆信息\" order by \"车牌号码\"");
    EditorField customer = field("Text4", K::DataCombo, "客户ID(*)", "客户ID", true);
    customer.dataSource = QStringLiteral("select \"客户信息\" from \"viw客户信息\"");
    EditorField mode = field("Text5", K::DataCombo, "租赁模式(*)", "租赁模式", true);
    mode.dataSource = QStringLiteral("select \"租赁模式\" from \"租赁模式\"");
    EditorField advance = field("Text1", K::Amount, "预付定金", "预付定金");
    advance.check = FieldCheck::Number;
    EditorField state = field("Text8", K::Line, "预约状态", "预约状态");
    state.shownOnly = true;
    return {
        number,
        customer,
        plate,
        mode,
        field("Text6", K::DateTime, "取车时间(*)", "取车时间"),
        field("Text7", K::DateTime, "还车时间(*)", "还车时间"),
        advance,
        state,
        field("Text17", K::MultiLine, "备注", "备注"),
    };
}

} // namespace

ReservationEditWindow::ReservationEditWindow(QWidget* parent)
    : ContractWindow(QStringLiteral("frm预约信息Edit"), QStringLiteral("预约信息编辑"), parent)
{
    buildWindow();
}

void ReservationEditWindow::buildWindow()
{
    auto* outer = new QVBoxLayout(this);
    addEditorButtons(outer);
    const RecordFields& made = makeFields(reservationFields());
    m_number = made.control<QLineEdit>(QStringLiteral("预约编号"));
    showNumberOnly(m_number);
    made.control<usrCombo>(QStringLiteral("客户ID"))->setMinimumWidth(twips(4800));
    makeComputeButton();

    auto* grid = new QGridLayout;
    made.layOutPairs(grid, 2);
    grid->addWidget(m_compute, 4, 3, Qt::AlignLeft);
    grid->setColumnMinimumWidth(1, 220);
    grid->setColumnMinimumWidth(3, 220);
    outer->addLayout(grid);
    auto* noteLabel = new QLabel(QStringLiteral("备注"), this);
    noteLabel->setObjectName(QStringLiteral("lblText17"));
    outer->addWidget(noteLabel);
    outer->addWidget(made.control(QStringLiteral("备注")));

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("Label1"));
    // The estimate can be selected and copied, say into a message to the customer.
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_summary->setFocusPolicy(Qt::ClickFocus);
    outer->addWidget(m_summary);
    addRequiredNote(outer);

    connect(m_addNew, &QPushButton::clicked, this, &ReservationEditWindow::addNew);
    connect(m_save, &QPushButton::clicked, this, &ReservationEditWindow::save);
    connect(m_delete, &QPushButton::clicked, this, &ReservationEditWindow::deleteRecord);
    followPeriodAndFigures(reservation::plannedReturn);
}

void ReservationEditWindow::presetBooking(const QString& plate, const QDateTime& pickup, const QDateTime& plannedReturn)
{
    m_preset = Preset{plate, pickup, plannedReturn};
}

void ReservationEditWindow::activate()
{
    if (takeRecordCondition()) {
        fields().load(reservation::table, *recordId());
        // Only a booking still "预约" can change.
        if (fields().loadedText(reservation::state) != reservation::booked)
            m_save->setEnabled(false);
    } else {
        startNewBooking();
        if (m_preset) {
            fields().setText(reservation::plate, m_preset->plate);
            fields().setText(reservation::pickup, formatDateTime(m_preset->pickup));
            fields().setText(reservation::plannedReturn, formatDateTime(m_preset->plannedReturn));
        }
    }
    fields().control(reservation::customer)->setFocus(Qt::OtherFocusReason);
}

void ReservationEditWindow::startNewBooking()
{
    ClearControls(this);
    fields().forgetKeptWords();
    // The booking is stored under a number taken when it is added, told to the operator then.
    m_number->setText(kNumberOnSave);
    fields().setText(reservation::state, reservation::booked);
    fields().setText(reservation::advance, QStringLiteral("0"));
    // Tomorrow morning for a day, unless the operator picks otherwise.
    const QDateTime tomorrow(currentDateTime().date().addDays(1), QTime(9, 0));
    fields().setText(reservation::pickup, formatDateTime(tomorrow));
    fields().setText(reservation::plannedReturn, formatDateTime(tomorrow.addDays(1)));
}

QString ReservationEditWindow::estimateText(const FeeResult& fee)
{
    return QStringLiteral("预计租金 %1 元, 押金 %2 元. %3")
        .arg(plainNumber(fee.rent), plainNumber(fee.deposit), fee.oneLine());
}

void ReservationEditWindow::showEstimate()
{
    FeeInput input;
    input.plate = fields().trimmedText(reservation::plate);
    input.customer = fields().text(reservation::customer);
    input.mode = fields().trimmedText(reservation::mode);
    input.start = fields().dateTime(reservation::pickup);
    input.end = fields().dateTime(reservation::plannedReturn);
    if (input.plate.isEmpty() || input.customer.trimmed().isEmpty() || input.mode.isEmpty()) {
        m_summary->clear();
        return;
    }
    if (input.end <= input.start) {
        m_summary->setText(QStringLiteral("还车时间必须晚于取车时间!"));
        return;
    }
    const std::optional<FeeResult> fee = estimateFee(input);
    if (!fee)
        return;
    m_summary->setText(fee->status == FeeStatus::Ok ? estimateText(*fee) : fee->message);
}

bool ReservationEditWindow::isChkValuse()
{
    if (!fields().checkRequired() || !fields().checkOwn())
        return false;
    FeeInput input;
    input.plate = fields().trimmedText(reservation::plate);
    input.customer = fields().text(reservation::customer);
    input.mode = fields().trimmedText(reservation::mode);
    input.start = fields().dateTime(reservation::pickup);
    input.end = fields().dateTime(reservation::plannedReturn);
    if (input.end <= input.start) {
        ShowMsg(QStringLiteral("还车时间必须晚于取车时间!"), vbInformation);
        fields().control(reservation::plannedReturn)->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const std::optional<FeeResult> computed =
        withStoredRates([&](FeeLookup& rates) { return computeFee(input, rates); });
    if (!computed)
        return false;
    if (computed->status != FeeStatus::Ok) {
        ShowMsg(computed->message, vbInformation);
        return false;
    }
    m_summary->setText(estimateText(*computed));

    m_values.number = fields().trimmedText(reservation::number);
    m_values.plate = input.plate;
    m_values.customer = input.customer;
    m_values.mode = input.mode;
    m_values.pickup = input.start;
    m_values.plannedReturn = input.end;
    m_values.advance = fields().amount(reservation::advance);
    m_values.note = fields().text(reservation::note);
    return true;
}

void ReservationEditWindow::addNew()
{
    if (usrCombo::refusalInProgress() || !fields().combosChosen(false) || !isChkValuse())
        return;
    ReservationValues booking = m_values;
    booking.number = GetTimeStampNo();
    if (!succeeded(bookReservation(gCurrentDb(), booking)))
        return;
    if (ShowMsg(QStringLiteral("预约成功, 预约编号 %1。是否继续新增?").arg(booking.number), vbYesNo + vbQuestion) !=
        vbYes) {
        accept();
        return;
    }
    m_preset.reset();
    startNewBooking();
}

void ReservationEditWindow::save()
{
    if (!isEditMode() || usrCombo::refusalInProgress() || !fields().combosChosen(true) || !isChkValuse())
        return;
    if (!succeeded(saveReservation(gCurrentDb(), *recordId(), m_values)))
        return;
    accept();
}

void ReservationEditWindow::deleteRecord()
{
    if (usrCombo::refusalInProgress())
        return;
    if (!isEditMode()) {
        ShowMsg(QStringLiteral("新增模式,无法删除指定记录!"), vbInformation);
        return;
    }
    if (ShowMsg(QStringLiteral("是否取消该预约? (预约记录保留, 状态改为已取消)"), vbYesNo + vbQuestion) != vbYes)
        return;
    if (!succeeded(cancelReservation(gCurrentDb(), *recordId())))
        return;
    accept();
}
