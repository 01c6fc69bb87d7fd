#include "rental/reservation_edit_window.h"

#include "common/prompts.h"
#include "common/utilities.h"
#include "data/reservation_table.h"
#include "data/session.h"
#include "rental/core/fee_computation.h"
#include "rental/reservation_questions.h"
#include "windows/controls/usr_combo.h"
#include "windows/support/window_utils.h"

#include "rental/core/free_cars.h"

#include <QAbstractItemView>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

using namespace rental;

// The car box's list: each plate drawn as the car's description for the period.
class CarListDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QHash<QString, QString> texts;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto it = texts.constFind(option->text);
        if (it != texts.constEnd())
            option->text = *it;
    }
};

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
    const int afterGrid = outer->count();
    auto* noteLabel = new QLabel(QStringLiteral("备注"), this);
    noteLabel->setObjectName(QStringLiteral("lblText17"));
    outer->addWidget(noteLabel);
    outer->addWidget(made.control(QStringLiteral("备注")));

    // What the chosen car is and whether it is free for the period: read-only, but in the tab
    // order, so that it can be read and copied.
    auto* carRow = new QHBoxLayout;
    auto* carLabel = new QLabel(QStringLiteral("车辆情况"), this);
    carLabel->setObjectName(QStringLiteral("lblCarInfo"));
    m_carInfo = new QLineEdit(this);
    m_carInfo->setObjectName(QStringLiteral("txtCarInfo"));
    m_carInfo->setReadOnly(true);
    carLabel->setBuddy(m_carInfo);
    carRow->addWidget(carLabel);
    carRow->addWidget(m_carInfo, 1);
    outer->insertLayout(afterGrid, carRow);
    auto* plate = made.control<usrCombo>(reservation::plate);
    // Read after the period is chosen: the stop after the return time.
    QWidget::setTabOrder(made.control(reservation::plannedReturn), m_carInfo);
    QWidget::setTabOrder(m_carInfo, made.control(reservation::advance));
    m_carList = new CarListDelegate(plate);
    plate->setItemDelegate(m_carList);
    connect(plate, &QComboBox::currentTextChanged, this, &ReservationEditWindow::showChosenCar);
    for (const QString& column : {reservation::pickup, reservation::plannedReturn}) {
        if (auto* picker = made.control<QDateTimeEdit>(column))
            connect(picker, &QDateTimeEdit::dateTimeChanged, this, &ReservationEditWindow::showCars);
    }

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
    showCars();
    fields().control(reservation::customer)->setFocus(Qt::OtherFocusReason);
}

void ReservationEditWindow::showCars()
{
    const QDateTime from = fields().dateTime(reservation::pickup);
    const QDateTime to = fields().dateTime(reservation::plannedReturn);
    m_carTexts.clear();
    if (from.isValid() && to.isValid() && from < to) {
        try {
            for (const CarForPeriod& car :
                 carsForPeriod(gCurrentDb(), from, to, currentDateTime(), QString(), recordId().value_or(0)))
                m_carTexts.insert(car.plate, car.describe());
        } catch (const DbError& e) {
            m_carInfo->setText(QStringLiteral("车辆读取失败: ") + e.message());
            return;
        }
    }
    m_carList->texts = m_carTexts;
    auto* plate = fields().control<usrCombo>(reservation::plate);
    int widest = plate->width();
    for (const QString& text : std::as_const(m_carTexts))
        widest = std::max(widest, plate->fontMetrics().horizontalAdvance(text) + 48);
    plate->view()->setMinimumWidth(widest);
    showChosenCar();
}

void ReservationEditWindow::showChosenCar()
{
    const QString plate = fields().trimmedText(reservation::plate);
    if (plate.isEmpty()) {
        m_carInfo->clear();
        return;
    }
    const auto it = m_carTexts.constFind(plate);
    m_carInfo->setText(it == m_carTexts.constEnd() ? QStringLiteral("没有这个车牌号码的车辆") : *it);
    m_carInfo->setCursorPosition(0);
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

FeeInput ReservationEditWindow::feeInput() const
{
    FeeInput input;
    input.plate = fields().trimmedText(reservation::plate);
    input.customer = fields().text(reservation::customer);
    input.mode = fields().trimmedText(reservation::mode);
    input.start = fields().dateTime(reservation::pickup);
    input.end = fields().dateTime(reservation::plannedReturn);
    return input;
}

void ReservationEditWindow::showEstimate()
{
    const FeeInput input = feeInput();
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
    const FeeInput input = feeInput();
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
    if (!storeAsking(booking, [](const ReservationValues& b) { return bookReservation(gCurrentDb(), b); }))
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
    ReservationValues booking = m_values;
    if (!storeAsking(booking,
                     [this](const ReservationValues& b) { return saveReservation(gCurrentDb(), *recordId(), b); }))
        return;
    accept();
}

bool ReservationEditWindow::storeAsking(ReservationValues& b,
                                        const std::function<ActionResult(const ReservationValues&)>& store)
{
    ActionResult result = store(b);
    if (result.error == ActionError::VehicleInRepair) {
        if (ShowMsg(result.message, vbYesNo + vbQuestion) != vbYes)
            return false;
        b.repairAccepted = true;
        result = store(b);
    }
    return succeeded(result);
}

void ReservationEditWindow::deleteRecord()
{
    if (usrCombo::refusalInProgress())
        return;
    if (!isEditMode()) {
        ShowMsg(QStringLiteral("新增模式,无法删除指定记录!"), vbInformation);
        return;
    }
    // The row stays, as every booking's history does; its state becomes 已取消.
    const std::optional<BookingEnd> end = askBookingEnd(*recordId(), false);
    if (!end)
        return;
    if (!succeeded(cancelReservation(gCurrentDb(), *recordId(), end->fate)))
        return;
    accept();
}
