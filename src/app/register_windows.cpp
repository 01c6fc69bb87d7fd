#include "app/register_windows.h"
#include "rental/register_rental_windows.h"
#include "rental/reports/report_window.h"
#include "windows/editors/register_editors.h"
#include "windows/list/register_list_windows.h"
#include "windows/window_registry.h"

void registerAllWindows()
{
    registerListWindows();
    registerMasterEditors();
    registerRentalWindows();
    registerReportWindows();
}
