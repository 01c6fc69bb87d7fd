#include "rental/register_reservation_windows.h"

#include "common/prompts.h"
#include "common/utilities.h"
#include "data/reservation_table.h"
#include "data/session.h"
#include "rental/booking_sheet_window.h"
#include "rental/core/due_reminders.h"
#include "rental/core/reservation_actions.h"
#include "rental/rental_edit_window.h"
#include "rental/reservation_edit_window.h"
#include "rental/reservation_questions.h"
#include "windows/list/list_row_actions.h"
#include "windows/list/list_window.h"
#include "windows/window_registry.h"

#include <QApplication>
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

// The booking of a due-list row; 0 (told) for a contract's row.
qint64 bookingOfReminder(const RecordSet& rs, int record)
{
    const int at = rs.fieldIndex(QString::fromUtf8(rental::kReservationIdColumn));
    const qint64 id = at < 0 || rs.isNull(record, at) ? 0 : static_cast<qint64>(rs.number(record, at));
    if (id == 0)
        ShowMsg(QStringLiteral("请选择一条预约 (今日取车或预约未到) 的记录!"), vbInformation);
    return id;
}

// After a booking's action, every window that shows bookings shows it as it now stands: the
// booking list, the due list and the booking sheet, wherever they are open.
void refreshList(QWidget* parent)
{
    if (auto* list = qobject_cast<ListWindow*>(parent))
        list->DataRefresh();
    const QStringList lists{kList, QStringLiteral("frm到期提醒Manage")};
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (ListWindow* other : top->findChildren<ListWindow*>()) {
            if (other != parent && lists.contains(other->entry().name))
                other->DataRefresh();
        }
        for (BookingSheetWindow* sheet : top->findChildren<BookingSheetWindow*>())
            sheet->refresh();
    }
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
    const QString due = QStringLiteral("frm到期提醒Manage");
    registerListRowAction(due, {QStringLiteral("cmdPickUp"), QStringLiteral("取车(&Q)"),
                                [](QWidget* parent, const RecordSet& rs, int record) {
                                    if (const qint64 id = bookingOfReminder(rs, record)) {
                                        openPickUp(id, parent);
                                        refreshList(parent);
                                    }
                                }});
    registerListRowAction(due, {QStringLiteral("cmdNoShow"), QStringLiteral("标记未到(&N)"),
                                [](QWidget* parent, const RecordSet& rs, int record) {
                                    const qint64 id = bookingOfReminder(rs, record);
                                    if (id == 0 || !stillBooked(id))
                                        return;
                                    const QDateTime pickup =
                                        rs.dateTime(record, rs.fieldIndex(QStringLiteral("租车时间")));
                                    if (pickup > currentDateTime()) {
                                        ShowMsg(QStringLiteral("该预约的取车时间还没到, 不能标记未到!"), vbInformation);
                                        return;
                                    }
                                    const std::optional<BookingEnd> end = askBookingEnd(id, true);
                                    if (!end)
                                        return;
                                    const rental::ActionResult result = rental::markNoShow(gCurrentDb(), id, end->fate);
                                    if (!result.ok())
                                        ShowMsg(result.message, vbInformation);
                                    refreshList(parent);
                                }});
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
                                      const std::optional<BookingEnd> end = askBookingEnd(id, false);
                                      if (!end)
                                          return;
                                      const rental::ActionResult result =
                                          rental::cancelReservation(gCurrentDb(), id, end->fate);
                                      if (!result.ok())
                                          ShowMsg(result.message, vbInformation);
                                      refreshList(parent);
                                  }});
}
