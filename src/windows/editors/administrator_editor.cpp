#include "windows/editors/administrator_editor.h"

#include "data/password.h"
#include "windows/editors/master_editors.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace {
const QString kPassword = QStringLiteral("密码");
}

AdministratorEditor::AdministratorEditor(QWidget* parent) : EditorWindow(administratorEditor(), parent)
{
    auto* box = qobject_cast<QLineEdit*>(controlOfColumn(kPassword));
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // "*", as at sign-in
    box->installEventFilter(this);
}

void AdministratorEditor::afterLoad()
{
    m_storedHash = value(kPassword);
}

QVariant AdministratorEditor::boundValue(const EditorField& field, Action action)
{
    if (field.column != kPassword)
        return EditorWindow::boundValue(field, action);
    const QString typed = value(kPassword);
    // The stored hash, untouched, stays; anything else is a new password. A stored value that is
    // no hash (typed into the table by hand) is hashed now.
    if (!m_storedHash.isEmpty() && typed == m_storedHash && isPasswordHash(typed))
        return typed;
    return hashPassword(typed);
}

bool AdministratorEditor::writtenOnSave(const EditorField& field) const
{
    if (field.column == kPassword && !isPasswordHash(m_storedHash))
        return true;
    return EditorWindow::writtenOnSave(field);
}

// Entering the field with the stored hash in it selects it, so that typing replaces it rather
// than appending to it.
bool AdministratorEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (box && !m_storedHash.isEmpty() && box->text() == m_storedHash)
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
    }
    return EditorWindow::eventFilter(watched, event);
}
