#include "windows/editors/register_editors.h"

#include "windows/editors/administrator_editor.h"
#include "windows/editors/customer_editor.h"
#include "windows/editors/master_editors.h"
#include "windows/editors/vehicle_editor.h"
#include "windows/window_registry.h"

namespace {
void registerPlain(EditorDefinition (*definition)())
{
    const EditorDefinition d = definition();
    registerEditor(d.windowName, [d](QWidget* parent) { return new EditorWindow(d, parent); });
}
} // namespace

void registerMasterEditors()
{
    registerEditor(QStringLiteral("frm汽车Edit"), [](QWidget* parent) { return new VehicleEditor(parent); });
    registerEditor(QStringLiteral("frm管理员Edit"), [](QWidget* parent) { return new AdministratorEditor(parent); });
    registerEditor(QStringLiteral("frm客户信息Edit"), [](QWidget* parent) { return new CustomerEditor(parent); });
    for (auto definition : {memberTypeEditor, dealerEditor, insurerEditor, garageEditor, officeEditor, branchEditor})
        registerPlain(definition);
}
