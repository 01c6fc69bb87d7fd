#include "rental/free_cars_window.h"

#include "common/prompts.h"
#include "common/utilities.h"
#include "data/session.h"
#include "data/workstation_branch.h"
#include "rental/core/booking_sheet_data.h"
#include "rental/core/cars_at_branch.h"
#include "rental/core/free_cars.h"
#include "rental/reservation_edit_window.h"
#include "windows/controls/date_time_picker.h"
#include "windows/support/window_utils.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

using namespace rental;

FreeCarsWindow::FreeCarsWindow(const QString& type, const QDateTime& from, const QDateTime& to, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frm查找空闲车辆"));
    setWindowTitle(QStringLiteral("查找空闲车辆-") + GetCaptionTag());
    auto* outer = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("cboType"));
    m_type->addItem(QStringLiteral("全部"));
    try {
        m_type->addItems(sheetVehicleTypes(gCurrentDb()));
    } catch (const DbError& e) {
        ShowMsg(QStringLiteral("读取车辆类型失败: ") + e.message(), vbInformation);
    }
    if (const int at = m_type->findText(type); !type.isEmpty() && at > 0)
        m_type->setCurrentIndex(at);
    m_from = new DateTimePicker(this);
    m_from->setObjectName(QStringLiteral("Text6"));
    m_from->setValue(from);
    m_to = new DateTimePicker(this);
    m_to->setObjectName(QStringLiteral("Text7"));
    m_to->setValue(to);
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    fields->addWidget(label(QStringLiteral("车辆类型(&Y)"), m_type), 0, 0);
    fields->addWidget(m_type, 0, 1);
    fields->addWidget(label(QStringLiteral("取车时间"), m_from), 0, 2);
    fields->addWidget(m_from, 0, 3);
    fields->addWidget(label(QStringLiteral("还车时间"), m_to), 0, 4);
    fields->addWidget(m_to, 0, 5);
    QPushButton* search = makeCommandButton(this, "cmdFind", QStringLiteral("查找(&S)"));
    fields->addWidget(search, 0, 6);
    outer->addLayout(fields);

    m_grid = new QTableWidget(0, 6, this);
    m_grid->setObjectName(QStringLiteral("DG"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("车牌号码"), QStringLiteral("车辆名称"),
                                       QStringLiteral("车辆类型"), QStringLiteral("日租金"), QStringLiteral("周租金"),
                                       QStringLiteral("押金")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    outer->addWidget(m_grid, 1);

    auto* buttons = new QHBoxLayout;
    QPushButton* book = makeCommandButton(this, "cmdBook", QStringLiteral("预约(&B)"));
    QPushButton* close = makeCommandButton(this, "cmdClose", QStringLiteral("关闭(&C)"));
    buttons->addStretch();
    buttons->addWidget(book);
    buttons->addWidget(close);
    outer->addLayout(buttons);
    resize(760, 420);

    connect(search, &QPushButton::clicked, this, &FreeCarsWindow::find);
    connect(book, &QPushButton::clicked, this, &FreeCarsWindow::bookCurrent);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &FreeCarsWindow::bookCurrent);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    find();
}

int FreeCarsWindow::rowCount() const
{
    return m_grid->rowCount();
}

void FreeCarsWindow::find()
{
    const QDateTime from = m_from->Value();
    const QDateTime to = m_to->Value();
    m_grid->setRowCount(0);
    if (to <= from) {
        ShowMsg(QStringLiteral("还车时间必须晚于取车时间!"), vbInformation);
        return;
    }
    const QString type = m_type->currentIndex() <= 0 ? QString() : m_type->currentText();
    std::vector<CarForPeriod> cars;
    // On a chain, the cars that will be at this branch when the customer comes: a booking is
    // picked up where it is made.
    std::optional<QSet<QString>> here;
    try {
        cars = carsForPeriod(gCurrentDb(), from, to, currentDateTime(), type);
        if (workstationBranch().chain && workstationBranch().id > 0)
            here = platesAtBranch(gCurrentDb(), workstationBranch().id, from);
    } catch (const DbError& e) {
        ShowMsg(QStringLiteral("查找空闲车辆失败: ") + e.message(), vbInformation);
        return;
    }
    for (const CarForPeriod& car : cars) {
        if (!car.free() || (here && !here->contains(car.plate.trimmed())))
            continue;
        const int row = m_grid->rowCount();
        m_grid->insertRow(row);
        const QStringList texts{car.plate,
                                car.name,
                                car.type,
                                plainNumber(car.dailyRate),
                                plainNumber(car.weeklyRate),
                                plainNumber(car.deposit)};
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (c >= 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(row, c, item);
        }
    }
    m_grid->resizeColumnsToContents();
    if (m_grid->rowCount() > 0)
        m_grid->selectRow(0);
    setWindowTitle(QStringLiteral("查找空闲车辆 (%1 辆空闲)-").arg(m_grid->rowCount()) + GetCaptionTag());
}

void FreeCarsWindow::bookCurrent()
{
    const int row = m_grid->currentRow();
    if (row < 0 || !m_grid->item(row, 0)) {
        ShowMsg(QStringLiteral("请先选择一辆车!"), vbInformation);
        return;
    }
    auto editor = std::make_unique<ReservationEditWindow>(this);
    editor->presetBooking(m_grid->item(row, 0)->text(), m_from->Value(), m_to->Value());
    editor->exec();
    find();
}
