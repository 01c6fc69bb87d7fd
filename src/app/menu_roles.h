#pragma once
// Which menu items each operator's role may use: the menus show what the signed-in operator
// may do (on a server the server also refuses the rest).
#include "data/operator_roles.h"

class QMenuBar;

// Hides the items the role may not use, and a top menu left with none.
void showWhatTheRoleMayDo(QMenuBar* menus, OperatorRole role);
