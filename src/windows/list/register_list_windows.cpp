#include "windows/list/register_list_windows.h"

#include "windows/list/list_catalogue.h"
#include "windows/list/list_window.h"
#include "windows/window_registry.h"

void registerListWindows()
{
    for (const ListWindowEntry& entry : listWindowCatalogue()) {
        const ListWindowEntry* s = &entry;
        registerChildWindow(entry.name, [s] { return new ListWindow(*s); });
    }
}
