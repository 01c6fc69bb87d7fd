#include "windows/list/register_list_windows.h"

#include "windows/list/list_catalogue.h"
#include "windows/list/list_window.h"
#include "windows/window_registry.h"

void registerListWindows()
{
    for (const ListWindowSpec& spec : listWindowCatalogue()) {
        const ListWindowSpec* s = &spec;
        registerChildWindow(spec.name, [s] { return new ListWindow(*s); });
    }
}
