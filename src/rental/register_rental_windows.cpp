#include "rental/register_rental_windows.h"

#include "rental/rental_edit_window.h"
#include "rental/return_window.h"
#include "windows/window_registry.h"

void registerRentalWindows()
{
    registerEditor(QStringLiteral("frm租车Edit"),
                   [](QWidget* parent) -> QDialog* { return new RentalEditWindow(parent); });
    registerEditor(QStringLiteral("frm还车"), [](QWidget* parent) -> QDialog* { return new ReturnWindow(parent); });
}
