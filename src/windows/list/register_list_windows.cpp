#include "windows/list/register_list_windows.h"

void registerListWindows() {}
