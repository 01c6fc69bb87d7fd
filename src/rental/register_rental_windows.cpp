#include "rental/register_rental_windows.h"

#include "common/prompts.h"
#include "data/schema_names.h"
#include "rental/paper_offers.h"
#include "rental/register_rental_lists.h"
#include "rental/register_reservation_windows.h"
#include "rental/rental_edit_window.h"
#include "rental/return_window.h"
#include "rental/transfer_window.h"
#include "windows/list/list_row_actions.h"
#include "windows/window_registry.h"

namespace {

qint64 contractKey(const RecordSet& rs, int record)
{
    const int at = rs.fieldIndex(QStringLiteral("ID"));
    return at < 0 ? 0 : rs.text(record, at).toLongLong();
}

void registerPaperButtons()
{
    const ListRowAction agreement{QStringLiteral("cmdPrintAgreement"), QStringLiteral("打印合同(&H)"),
                                  [](QWidget* parent, const RecordSet& rs, int record) {
                                      rental::printAgreement(contractKey(rs, record), parent);
                                  }};
    for (const char* list : {"frm租车Manage", "frm还车Manage", "frmFind"})
        registerListRowAction(QString::fromUtf8(list), agreement);
    // Only a returned contract has a receipt.
    registerListRowAction(QStringLiteral("frmFind"),
                          {QStringLiteral("cmdPrintReceipt"), QStringLiteral("打印结算单(&J)"),
                           [](QWidget* parent, const RecordSet& rs, int record) {
                               const int state = rs.fieldIndex(QStringLiteral("合同状态"));
                               if (state < 0 || rs.text(record, state).trimmed() != status::contractReturned) {
                                   ShowMsg(QStringLiteral("该合同尚未还车, 没有还车结算单!"), vbInformation);
                                   return;
                               }
                               rental::printReceipt(contractKey(rs, record), parent);
                           }});
}

} // namespace

void registerRentalWindows()
{
    registerEditor(QStringLiteral("frm租车Edit"),
                   [](QWidget* parent) -> QDialog* { return new RentalEditWindow(parent); });
    registerEditor(QStringLiteral("frm还车"), [](QWidget* parent) -> QDialog* { return new ReturnWindow(parent); });
    registerPaperButtons();
    registerReservationWindows();
    registerTransferWindows();
    registerRentalLists();
}
