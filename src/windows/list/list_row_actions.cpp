#include "windows/list/list_row_actions.h"

#include <QHash>

namespace {
QHash<QString, std::vector<ListRowAction>>& registry()
{
    static QHash<QString, std::vector<ListRowAction>> r;
    return r;
}
} // namespace

void registerListRowAction(const QString& windowName, ListRowAction action)
{
    std::vector<ListRowAction>& actions = registry()[windowName];
    for (ListRowAction& a : actions) {
        if (a.objectName == action.objectName) {
            a = std::move(action);
            return;
        }
    }
    actions.push_back(std::move(action));
}

std::vector<ListRowAction> listRowActions(const QString& windowName)
{
    return registry().value(windowName);
}
