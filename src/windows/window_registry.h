#pragma once
// Windows are opened by name ("frm汽车Manage", "frm汽车Edit"), so that the main window and the
// list windows need not know the classes of the windows they open.
#include <QString>
#include <functional>

class QDialog;
class QWidget;

using ChildWindowFactory = std::function<QWidget*()>;
using EditorFactory = std::function<QDialog*(QWidget* parent)>;

void registerChildWindow(const QString& name, ChildWindowFactory factory);
void registerEditor(const QString& name, EditorFactory factory);
bool hasEditor(const QString& name);

// A new child window (list or query window), or nullptr when none has that name.
QWidget* createChildWindow(const QString& name);

// Opens the named editor modally and returns when it has closed. The record condition goes
// into its Tag (empty: add mode); a caption, when given, replaces the editor's own. Returns
// false when no editor has that name.
bool openEditor(const QString& name, QWidget* parent, const QString& recordCondition = QString(),
                const QString& caption = QString());
