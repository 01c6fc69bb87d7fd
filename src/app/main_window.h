#pragma once
// mdiFrm: the main window. List windows open inside it as child windows, editors above it as
// modal dialogs; every action starts in its menu.
#include <QMainWindow>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

class QMdiArea;
class QMenu;

class MainWindow final : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override; // waits for a backup or a reading still running

    QMdiArea* mdiArea() const { return m_area; }
    // Shows the named child window, bringing an open one forward instead of opening another.
    QWidget* showChild(const QString& name);
    // The inner widget of the active child window, or nullptr.
    QWidget* activeChild() const;
    // After a sign-in with the built-in password: offers to change it now, in the administrator
    // editor on that administrator. Nothing is forced.
    void remindOfBuiltInPassword(std::optional<qint64> adminId);
    // The menus show what the signed-in operator's role (操作员权限) may do.
    void showWhatTheRoleMayDo(std::optional<qint64> adminId);
    // Right after sign-in: the day's backup of a file database, and the due list when any
    // contract is due back today or late. Neither holds the window up: the backup and the
    // reading of the due rows run on threads of their own (the rows on a connection of their
    // own, read once and handed to the list), and what they find is shown when they are done.
    void afterSignIn();
    void showDueListIfAny();

Q_SIGNALS:
    void dailyBackupDone(); // the day's backup has been taken, found taken, or has failed
    void dueListChecked();  // the due rows have been read (and the list opened when any)
    void backupNowDone();   // "备份数据库" has taken its copy, or failed, and said so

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
    // Runs work on a thread of its own; the window waits for it only when it is destroyed.
    void runInBackground(std::function<void()> work);

    std::vector<std::thread> m_background;

    QMdiArea* m_area;
    QMenu* m_windowMenu = nullptr;
};
