#include "windows/window_registry.h"

#include "windows/support/window_utils.h"

#include <QDialog>
#include <QHash>
#include <memory>

namespace {
QHash<QString, ChildWindowFactory>& children()
{
    static QHash<QString, ChildWindowFactory> map;
    return map;
}
QHash<QString, EditorFactory>& editors()
{
    static QHash<QString, EditorFactory> map;
    return map;
}
} // namespace

void registerChildWindow(const QString& name, ChildWindowFactory factory)
{
    children().insert(name, std::move(factory));
}

void registerEditor(const QString& name, EditorFactory factory)
{
    editors().insert(name, std::move(factory));
}

bool hasEditor(const QString& name)
{
    return editors().contains(name);
}

QWidget* createChildWindow(const QString& name)
{
    const auto it = children().constFind(name);
    return it == children().constEnd() ? nullptr : (*it)();
}

bool openEditor(const QString& name, QWidget* parent, const QString& recordCondition, const QString& caption)
{
    const auto it = editors().constFind(name);
    if (it == editors().constEnd())
        return false;
    std::unique_ptr<QDialog> editor((*it)(parent));
    if (!editor)
        return false;
    setTag(editor.get(), recordCondition);
    if (!caption.isEmpty())
        editor->setWindowTitle(caption);
    editor->exec();
    return true;
}
