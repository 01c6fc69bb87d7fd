#pragma once
// The administrator editor. Passwords are stored as Argon2id hashes: in edit mode the password
// field holds the stored hash, written back unchanged unless a new password is typed, which is
// hashed like a new administrator's. The field never shows what is typed. On a server that
// checks the passwords itself 密码 holds nothing: a typed password is given to the server (its
// SCRAM verifier), and in edit mode the field stands for the password kept there.
#include "windows/editors/editor_window.h"

class AdministratorEditor : public EditorWindow
{
    Q_OBJECT

public:
    explicit AdministratorEditor(QWidget* parent = nullptr);

protected:
    void afterLoad() override;
    QVariant boundValue(const EditorField& field, Action action) override;
    // A stored password that is no hash is written (hashed) by any save.
    bool writtenOnSave(const EditorField& field) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    std::optional<QString> afterWrite(Action action, clsCurrentDb& db, qint64 recordId) override;

private:
    bool serverPasswords() const;

    QString m_storedHash;
};
