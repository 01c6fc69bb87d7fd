#include "rental/transfer_window.h"

#include "common/prompts.h"
#include "common/utilities.h"
#include "data/branch_table.h"
#include "data/session.h"
#include "data/workstation_branch.h"
#include "rental/core/transfer_actions.h"
#include "windows/controls/usr_combo.h"
#include "windows/list/list_row_actions.h"
#include "windows/list/list_window.h"
#include "windows/support/window_utils.h"
#include "windows/window_registry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace rental;

namespace {

const QString kCar = QStringLiteral("车牌号码");
const QString kDestination = QStringLiteral("调入网点");
const QString kArrival = QStringLiteral("到达时间");

QList<EditorField> transferFields()
{
    const qint64 here = workstationBranch().id;
    EditorField car;
    car.objectName = QStringLiteral("Text2");
    car.kind = ControlKind::DataCombo;
    car.label = QStringLiteral("车辆(*)");
    car.column = kCar;
    car.required = true;
    // A car that stands here, back from its contracts, not already on its way.
    car.dataSource =
        QStringLiteral("select v.\"车牌号码\" from \"车辆信息\" v join \"车辆网点\" n on n.\"车辆ID\"=v.\"ID\" "
                       "where n.\"当前网点ID\"=? and v.\"汽车状态\"<>? and not exists (select 1 from \"调车记录\" t "
                       "where t.\"车辆ID\"=v.\"ID\" and t.\"调车状态\"=?)");
    car.dataParams = {here, QStringLiteral("使用中"), QStringLiteral("在途")};
    car.lookupColumn = kCar;
    EditorField to;
    to.objectName = QStringLiteral("Text3");
    to.kind = ControlKind::DataCombo;
    to.label = QStringLiteral("调入网点(*)");
    to.column = kDestination;
    to.required = true;
    to.dataSource = QStringLiteral("select \"网点名称\" from \"网点信息\" where \"ID\"<>? order by \"ID\"");
    to.dataParams = {here};
    EditorField arrival;
    arrival.objectName = QStringLiteral("Text4");
    arrival.kind = ControlKind::DateTime;
    arrival.label = QStringLiteral("预计到达时间");
    arrival.column = kArrival;
    return {car, to, arrival};
}

qint64 keyOf(const RecordSet& rs, int record)
{
    const int at = rs.fieldIndex(QStringLiteral("ID"));
    return at < 0 ? 0 : rs.text(record, at).toLongLong();
}

QString describe(const RecordSet& rs, int record)
{
    const auto text = [&](const char* column) {
        const int at = rs.fieldIndex(QString::fromUtf8(column));
        return at < 0 ? QString() : rs.text(record, at).trimmed();
    };
    return QStringLiteral("%1 (%2 → %3)").arg(text("车牌号码"), text("调出网点"), text("调入网点"));
}

void endTransfer(QWidget* parent, const RecordSet& rs, int record, bool arrived)
{
    const qint64 id = keyOf(rs, record);
    const QString question = arrived
                                 ? QStringLiteral("车辆 %1 已到达吗?").arg(describe(rs, record))
                                 : QStringLiteral("取消车辆 %1 的调车吗? 车辆留在调出网点。").arg(describe(rs, record));
    if (id == 0 || ShowMsg(question, vbYesNo + vbQuestion) != vbYes)
        return;
    const ActionResult result =
        arrived ? transferArrive(gCurrentDb(), id, currentDateTime()) : cancelTransfer(gCurrentDb(), id);
    if (!result.ok())
        ShowMsg(result.message, vbInformation);
    if (auto* list = qobject_cast<ListWindow*>(parent))
        list->DataRefresh();
}

} // namespace

TransferWindow::TransferWindow(QWidget* parent)
    : RecordWindow(QStringLiteral("frm调车Edit"), QStringLiteral("调车"), parent)
{
    auto* outer = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    m_close = makeCommandButton(this, "cmdClose", QStringLiteral("关闭(&C)"));
    m_send = makeCommandButton(this, "cmdTransferOut", QStringLiteral("调出(&T)"));
    buttons->addWidget(m_close);
    buttons->addWidget(m_send);
    buttons->addStretch();
    outer->addLayout(buttons);
    const RecordFields& made = makeFields(transferFields());
    auto* grid = new QGridLayout;
    made.layOutPairs(grid, 1);
    grid->setColumnMinimumWidth(1, 220);
    outer->addLayout(grid);
    addRequiredNote(outer);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_send, &QPushButton::clicked, this, &TransferWindow::sendOut);
}

void TransferWindow::activate()
{
    startNew();
}

void TransferWindow::startNew()
{
    ClearControls(this);
    // Expected tomorrow unless the operator says otherwise.
    fields().setText(kArrival, formatDateTime(currentDateTime().addDays(1)));
    if (QWidget* car = fields().control(kCar))
        car->setFocus(Qt::OtherFocusReason);
}

void TransferWindow::sendOut()
{
    if (!workstationBranch().chain || workstationBranch().id <= 0) {
        ShowMsg(QStringLiteral("只有一个网点, 不能调车!"), vbInformation);
        return;
    }
    if (usrCombo::refusalInProgress() || !fields().checkRequired() || !fields().combosChosen(false))
        return;
    const QString plate = fields().trimmedText(kCar);
    const QString name = fields().trimmedText(kDestination);
    TransferValues transfer;
    try {
        const std::optional<qint64> to = branchIdNamed(gCurrentDb(), name);
        const RecordSet car = gCurrentDb().OpenRecordset(
            QStringLiteral("select \"ID\" from \"车辆信息\" where \"车牌号码\"=? order by \"ID\" limit 1"), {plate});
        if (!to || car.RecordCount() == 0) {
            ShowMsg(!to ? QStringLiteral("没有网点“%1”!").arg(name) : QStringLiteral("没有这辆车!"), vbInformation);
            return;
        }
        transfer.to = *to;
        transfer.vehicleId = qint64(car.number(0, 0));
    } catch (const DbError& e) {
        ShowMsg(QStringLiteral("读取网点失败: ") + e.message(), vbInformation);
        return;
    }
    const QDateTime now = currentDateTime();
    transfer.from = workstationBranch().id;
    transfer.departure = now;
    transfer.expectedArrival = fields().dateTime(kArrival);
    if (transfer.expectedArrival.isValid() && transfer.expectedArrival < now) {
        ShowMsg(QStringLiteral("预计到达时间不能早于现在!"), vbInformation);
        return;
    }
    const ActionResult result = transferOut(gCurrentDb(), transfer);
    if (!result.ok()) {
        ShowMsg(result.message, vbInformation);
        return;
    }
    if (ShowMsg(QStringLiteral("车辆 %1 已从 %2 调往 %3, 是否继续调车?").arg(plate, workstationBranch().name, name),
                vbYesNo + vbQuestion) != vbYes) {
        accept();
        return;
    }
    startNew();
}

void registerTransferWindows()
{
    registerEditor(QStringLiteral("frm调车Edit"),
                   [](QWidget* parent) -> QDialog* { return new TransferWindow(parent); });
    const QString list = QStringLiteral("frm调车记录Manage");
    registerListRowAction(
        list, {QStringLiteral("cmdTransferArrive"), QStringLiteral("调车到达(&R)"),
               [](QWidget* parent, const RecordSet& rs, int record) { endTransfer(parent, rs, record, true); }});
    registerListRowAction(
        list, {QStringLiteral("cmdTransferCancel"), QStringLiteral("取消调车(&X)"),
               [](QWidget* parent, const RecordSet& rs, int record) { endTransfer(parent, rs, record, false); }});
}
