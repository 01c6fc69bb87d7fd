#include "windows/editors/administrator_editor.h"

#include "data/operator_roles.h"
#include "data/password.h"
#include "data/session.h"
#include "windows/editors/master_editors.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace {
const QString kPassword = QStringLiteral("密码");
// Stands in the field for the password a server keeps: never a password anyone types.
const QString kKeptOnServer = QStringLiteral("\u0001(服务器上的密码)");
} // namespace

bool AdministratorEditor::serverPasswords() const
{
    try {
        return hasCurrentDb() && serverChecksPasswords(gCurrentDb());
    } catch (const DbError&) {
        return false;
    }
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
    if (serverPasswords()) {
        m_storedHash = kKeptOnServer;
        setControlText(kPassword, kKeptOnServer);
    }
}

std::optional<QString> AdministratorEditor::afterWrite(Action action, clsCurrentDb& db, qint64 recordId)
{
    const QString typed = value(kPassword);
    if (action == Action::Delete || typed == kKeptOnServer || !serverPasswords())
        return std::nullopt;
    setServerPassword(db, recordId, typed);
    return std::nullopt;
}

QVariant AdministratorEditor::boundValue(const EditorField& field, Action action)
{
    if (field.column != kPassword)
        return EditorWindow::boundValue(field, action);
    // The server keeps the password; the column nothing.
    if (serverPasswords())
        return QVariant();
    const QString typed = value(kPassword);
    // The stored hash, untouched, stays; anything else is a new password. A stored value that is
    // no hash (typed into the table by hand) is hashed now.
    if (!m_storedHash.isEmpty() && typed == m_storedHash && isPasswordHash(typed))
        return typed;
    return hashPassword(typed);
}

bool AdministratorEditor::writtenOnSave(const EditorField& field) const
{
    if (field.column == kPassword && serverPasswords())
        return false;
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
