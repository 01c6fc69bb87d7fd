#pragma once
// frmLogin: the window the program starts with. The first sign-in attempt opens the database.
#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

class LoginWindow final : public QDialog
{
    Q_OBJECT
public:
    explicit LoginWindow(QWidget* parent = nullptr);

    int tryCount() const { return m_tryCount; }
    // The signed-in administrator's key, once signed in.
    std::optional<qint64> adminId() const { return m_adminId; }

public Q_SLOTS:
    void cmdOK_Click();
    void cmdCancel_Click();

Q_SIGNALS:
    // Emitted as the window closes after a successful sign-in: time to show the main window.
    void signedIn();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void focusPassword();

    QLineEdit* m_user;
    QLineEdit* m_password;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    int m_tryCount = 0;
    std::optional<qint64> m_adminId;
    bool m_placed = false;
};
