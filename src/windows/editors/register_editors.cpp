#include "windows/editors/register_editors.h"

void registerMasterEditors() {}
