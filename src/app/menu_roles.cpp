#include "app/menu_roles.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

struct NeededRole
{
    const char* item; // the menu item's objectName
    OperatorRole role;
};

// Every other item is every operator's.
const NeededRole kNeeded[] = {
    {"mnuglyxxEdit", OperatorRole::Boss},     {"mnuglyxxManage", OperatorRole::Boss},
    {"mnuOfficeEdit", OperatorRole::Boss},    {"mnuBackup", OperatorRole::Boss},
    {"保险公司添加", OperatorRole::Manager},  {"保险公司管理", OperatorRole::Manager},
    {"销售商添加", OperatorRole::Manager},    {"销售商管理", OperatorRole::Manager},
    {"车位添加", OperatorRole::Manager},      {"车位管理", OperatorRole::Manager},
    {"mnuclxxEdit", OperatorRole::Manager},   {"mnuhylxxxManage", OperatorRole::Manager},
    {"mnuhylxxxEdit", OperatorRole::Manager},
};

} // namespace

void showWhatTheRoleMayDo(QMenuBar* menus, OperatorRole role)
{
    for (const NeededRole& n : kNeeded) {
        if (QAction* item = menus->findChild<QAction*>(QString::fromUtf8(n.item)))
            item->setVisible(mayDo(role, n.role));
    }
    for (QMenu* menu : menus->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        bool any = false;
        for (QAction* item : menu->actions())
            any = any || (item->isVisible() && !item->isSeparator());
        // The window menu fills itself as it opens.
        if (!menu->actions().isEmpty())
            menu->menuAction()->setVisible(any);
    }
}
