#include "rental/booking_sheet_window.h"

#include "common/prompts.h"
#include "common/utilities.h"
#include "data/session.h"
#include "data/workstation_branch.h"
#include "rental/booking_sheet_view.h"
#include "rental/free_cars_window.h"
#include "rental/reservation_edit_window.h"
#include "windows/support/access_keys.h"
#include "windows/support/window_utils.h"
#include "windows/window_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

using namespace rental;

namespace {

QLabel* legendItem(QWidget* parent, const QColor& colour, const QString& text)
{
    auto* label = new QLabel(parent);
    label->setText(QStringLiteral("<span style=\"background:%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span> %2")
                       .arg(colour.name(), text.toHtmlEscaped()));
    return label;
}

} // namespace

BookingSheetWindow::BookingSheetWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frm车辆排期"));
    setWindowTitle(QStringLiteral("车辆排期"));
    auto* outer = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* typeLabel = new QLabel(QStringLiteral("车辆类型"), this);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("cboType"));
    m_type->setMinimumWidth(120);
    auto* daysLabel = new QLabel(QStringLiteral("天数"), this);
    m_days = new QComboBox(this);
    m_days->setObjectName(QStringLiteral("cboDays"));
    for (const int n : {7, 14, 30, 90})
        m_days->addItem(QString::number(n), n);
    m_days->setCurrentIndex(1);
    QPushButton* back = makeCommandButton(this, "cmdPrevious", QStringLiteral("<< 向前"));
    QPushButton* today = makeCommandButton(this, "cmdToday", QStringLiteral("今天(&T)"));
    QPushButton* forward = makeCommandButton(this, "cmdNext", QStringLiteral("向后 >>"));
    QPushButton* reread = makeCommandButton(this, "cmdRefresh", QStringLiteral("刷新(&R)"));
    QPushButton* findFree = makeCommandButton(this, "cmdFindFree", QStringLiteral("查找空闲车辆(&F)"));
    m_close = makeCommandButton(this, "cmdClose", QStringLiteral("关闭(&C)"));
    for (QWidget* w :
         std::initializer_list<QWidget*>{typeLabel, m_type, daysLabel, m_days, back, today, forward, reread})
        bar->addWidget(w);
    // A chain's counter sees its own cars first, every branch's one click away.
    if (workstationBranch().chain && workstationBranch().id > 0) {
        m_allBranches = new QCheckBox(kAllBranches, this);
        m_allBranches->setObjectName(QStringLiteral("chkAllBranches"));
        bar->addWidget(m_allBranches);
        connect(m_allBranches, &QCheckBox::clicked, this, [this] { refresh(); });
        setWindowTitle(windowTitle() + QStringLiteral("  [") + workstationBranch().name + QLatin1Char(']'));
    }
    bar->addStretch();
    bar->addWidget(m_close);
    outer->addLayout(bar);

    auto* legend = new QHBoxLayout;
    legend->addWidget(legendItem(this, QColor(74, 127, 214), QStringLiteral("出租")));
    legend->addWidget(legendItem(this, QColor(214, 69, 69), QStringLiteral("超期未还")));
    legend->addWidget(legendItem(this, QColor(61, 163, 93), QStringLiteral("预约")));
    legend->addWidget(legendItem(this, QColor(160, 160, 160), QStringLiteral("已还车")));
    legend->addWidget(legendItem(this, QColor(224, 160, 48), QStringLiteral("维修")));
    legend->addWidget(new QLabel(QStringLiteral("红线: 现在; 在空闲日上拖动或回车: 新预约; 双击: 打开"), this));
    legend->addStretch();
    // On the legend's line: the bar above is full at the smallest window.
    legend->addWidget(findFree);
    outer->addLayout(legend);

    m_view = new BookingSheetView(this);
    outer->addWidget(m_view, 1);

    connect(m_view, &BookingSheetView::barOpened, this, &BookingSheetWindow::openBar);
    connect(m_view, &BookingSheetView::bookingAsked, this, &BookingSheetWindow::askBooking);
    connect(m_type, &QComboBox::activated, this, [this] { refresh(); });
    connect(m_days, &QComboBox::activated, this, [this] { showPeriod(m_view->firstDay()); });
    connect(back, &QPushButton::clicked, this, [this] { showPeriod(m_view->firstDay().addDays(-m_view->days())); });
    connect(forward, &QPushButton::clicked, this, [this] { showPeriod(m_view->firstDay().addDays(m_view->days())); });
    connect(today, &QPushButton::clicked, this, [this] { showPeriod(currentDateTime().date()); });
    connect(reread, &QPushButton::clicked, this, &BookingSheetWindow::refresh);
    connect(findFree, &QPushButton::clicked, this, &BookingSheetWindow::findFreeCars);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    try {
        m_type->addItem(QStringLiteral("全部"));
        m_type->addItems(sheetVehicleTypes(gCurrentDb()));
    } catch (const DbError& e) {
        ShowMsg(QStringLiteral("读取车辆类型失败: ") + e.message(), vbInformation);
    }
    refresh();
    // Its buttons' Alt keys before the main window's menus (查找空闲车辆(&F) and 系统设置(&F)).
    giveAccessKeysPriority(this);
    m_view->setFocus(Qt::OtherFocusReason);
}

void BookingSheetWindow::refresh()
{
    const QString type = m_type->currentIndex() <= 0 ? QString() : m_type->currentText();
    try {
        if (m_allBranches)
            m_view->setVehicles(sheetVehiclesAt(
                gCurrentDb(), type,
                m_allBranches->isChecked() ? std::nullopt : std::optional<qint64>(workstationBranch().id)));
        else
            m_view->setVehicles(sheetVehicles(gCurrentDb(), type));
        m_view->setPeriod(m_view->firstDay(), m_days->currentData().toInt());
    } catch (const DbError& e) {
        ShowMsg(QStringLiteral("读取车辆排期失败: ") + e.message(), vbInformation);
    }
}

void BookingSheetWindow::showPeriod(const QDate& first)
{
    try {
        m_view->setPeriod(first, m_days->currentData().toInt());
    } catch (const DbError& e) {
        ShowMsg(QStringLiteral("读取车辆排期失败: ") + e.message(), vbInformation);
    }
}

void BookingSheetWindow::openBar(const SheetBar& bar)
{
    const QString key = QStringLiteral(" ID=") + QString::number(bar.id);
    const QString caption = QStringLiteral("当前编辑记录  ID=") + QString::number(bar.id);
    switch (bar.kind) {
    case BarKind::Open:
        openEditor(QStringLiteral("frm租车Edit"), this, key, caption);
        break;
    case BarKind::Overdue:
    case BarKind::Returned:
        openEditor(QStringLiteral("frm还车"), this, key, caption);
        break;
    case BarKind::Reservation:
        openEditor(QStringLiteral("frm预约信息Edit"), this, key, caption);
        break;
    case BarKind::Repair:
        return;
    }
    refresh();
}

void BookingSheetWindow::findFreeCars()
{
    // The type shown, from the day the keyboard is on (tomorrow when that has passed), one day.
    const QTime morning(9, 0);
    QDate day = m_view->currentDay().isValid() ? m_view->currentDay() : currentDateTime().date();
    if (QDateTime(day, morning) < currentDateTime())
        day = currentDateTime().date().addDays(1);
    FreeCarsWindow window(m_type->currentIndex() <= 0 ? QString() : m_type->currentText(), QDateTime(day, morning),
                          QDateTime(day.addDays(1), morning), this);
    window.exec();
    refresh();
}

void BookingSheetWindow::askBooking(const QString& plate, const QDate& first, const QDate& last)
{
    // From the office's morning of the first day to the morning after the last.
    const QTime morning(9, 0);
    auto editor = std::make_unique<ReservationEditWindow>(this);
    editor->presetBooking(plate, QDateTime(first, morning), QDateTime(last.addDays(1), morning));
    editor->exec();
    refresh();
}
