#include "rental/register_reservation_windows.h"

#include "common/prompts.h"
#include "data/reservation_table.h"
#include "data/session.h"
#include "rental/booking_sheet_window.h"
#include "rental/core/reservation_actions.h"
#include "rental/rental_edit_window.h"
#include "rental/reservation_edit_window.h"
#include "windows/list/list_row_actions.h"
#include "windows/list/list_window.h"
#include "windows/window_registry.h"

#include <memory>

namespace {

const QString kList = QStringLiteral("frm预约信息Manage");

qint64 keyOf(const RecordSet& rs, int record)
{
    const int at = rs.fieldIndex(QStringLiteral("ID"));
    return at < 0 ? 0 : rs.text(record, at).toLongLong();
}

// The state as stored now: another workstation may have picked it up since the list was read.
QString storedState(qint64 id)
{
    try {
        const RecordSet rs =
            gCurrentDb().OpenRecordset(QStringLiteral("select \"预约状态\" from \"预约信息\" where \"ID\"=?"), {id});
        return rs.RecordCount() == 0 ? QString() : rs.text(0, 0);
    } catch (const DbError& e) {
        ShowMsg(QStringLiteral("读取预约失败: ") + e.message(), vbInformation);
        return QString();
    }
}

bool stillBooked(qint64 id)
{
    const QString state = storedState(id);
    if (state == reservation::booked)
        return true;
    if (!state.isEmpty())
        ShowMsg(QStringLiteral("该预约的状态已是 %1, 不能再操作!").arg(state), vbInformation);
    return false;
}

void refreshList(QWidget* parent)
{
    if (auto* list = qobject_cast<ListWindow*>(parent))
        list->DataRefresh();
}

} // namespace

void openPickUp(qint64 reservationId, QWidget* parent)
{
    if (!stillBooked(reservationId))
        return;
    auto editor = std::make_unique<RentalEditWindow>(parent);
    editor->takeFromReservation(reservationId);
    editor->exec();
}

void registerReservationWindows()
{
    registerChildWindow(QStringLiteral("frm车辆排期"), [] { return new BookingSheetWindow; });
    registerEditor(QStringLiteral("frm预约信息Edit"),
                   [](QWidget* parent) -> QDialog* { return new ReservationEditWindow(parent); });
    registerListRowAction(kList, {QStringLiteral("cmdPickUp"), QStringLiteral("取车(&Q)"),
                                  [](QWidget* parent, const RecordSet& rs, int record) {
                                      openPickUp(keyOf(rs, record), parent);
                                      refreshList(parent);
                                  }});
    registerListRowAction(kList, {QStringLiteral("cmdCancelReservation"), QStringLiteral("取消预约(&X)"),
                                  [](QWidget* parent, const RecordSet& rs, int record) {
                                      const qint64 id = keyOf(rs, record);
                                      if (!stillBooked(id))
                                          return;
                                      if (ShowMsg(QStringLiteral("是否取消该预约?"), vbYesNo + vbQuestion) != vbYes)
                                          return;
                                      const rental::ActionResult result = rental::cancelReservation(gCurrentDb(), id);
                                      if (!result.ok())
                                          ShowMsg(result.message, vbInformation);
                                      refreshList(parent);
                                  }});
}
