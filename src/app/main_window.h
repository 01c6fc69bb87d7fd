#pragma once
// mdiFrm: the main window. List windows open inside it as child windows, editors above it as
// modal dialogs; every action starts in its menu.
#include <QMainWindow>
#include <optional>

class QMdiArea;
class QMenu;

class MainWindow final : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    QMdiArea* mdiArea() const { return m_area; }
    // Shows the named child window, bringing an open one forward instead of opening another.
    QWidget* showChild(const QString& name);
    // The inner widget of the active child window, or nullptr.
    QWidget* activeChild() const;
    // After a sign-in with the built-in password: offers to change it now, in the administrator
    // editor on that administrator. Nothing is forced.
    void remindOfBuiltInPassword(std::optional<qint64> adminId);
    // Right after sign-in: the day's backup of a file database, then the due list when any
    // contract is due back today or late.
    void afterSignIn();
    void showDueListIfAny();

public Q_SLOTS:
    void mnCloseAc_Click();
    void mnuCloseOtherAc_Click();
    void mnuBackup_Click();
    void mnu_LoginAgain_Click();
    void mnu_Exit_Click();
    void mnu_About_Click();
    void mnuOfficeEdit_Click(); // the office's details, printed on agreements and receipts

protected:
    bool event(QEvent* event) override;

private:
    void buildMenus();
    void rebuildWindowMenu();

    QMdiArea* m_area;
    QMenu* m_windowMenu = nullptr;
};
