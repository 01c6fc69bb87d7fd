#include "app/main_window.h"

#include "common/prompts.h"
#include "common/utilities.h"
#include "data/backup.h"
#include "data/office_table.h"
#include "data/password.h"
#include "data/session.h"
#include "data/workstation_branch.h"
#include "rental/core/due_branches.h"
#include "rental/core/due_reminders.h"
#include "windows/support/access_keys.h"
#include "windows/support/window_utils.h"
#include "windows/window_registry.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QStatusBar>
#include <mutex>

namespace {

struct MenuItem
{
    const char* name;
    const char* caption;
    const char* opens; // the window the item opens, if any
    bool editor;       // modal editor in add mode, else a child window
};

struct TopMenu
{
    const char* name;
    const char* caption;
    std::initializer_list<MenuItem> items;
};

// The menu tree; "-" is a separator. The system menu's two session items are added in code.
const TopMenu kMenus[] = {
    {"mnu_SysTem",
     "系统设置(&F)",
     {{"mnuglyxxEdit", "管理员信息添加", "frm管理员Edit", true},
      {"mnuglyxxManage", "管理员信息管理", "frm管理员Manage", false}}},
    {"辅助信息",
     "辅助信息",
     {{"保险公司添加", "保险公司添加", "frm保险公司信息Edit", true},
      {"保险公司管理", "保险公司管理", "frm保险公司信息Manage", false},
      {"销售商添加", "销售商添加", "frm销售商信息Edit", true},
      {"销售商管理", "销售商管理", "frm销售商信息Manage", false},
      {"车位添加", "车位添加", "frm车库信息Edit", true},
      {"车位管理", "车位管理", "frm车库信息Manage", false}}},
    {"mnuAdmin",
     "车辆信息(&A)",
     {{"mnuclxxEdit", "车辆信息添加", "frm汽车Edit", true}, {"mnuclxxManage", "车辆信息管理", "frm汽车Manage", false}}},
    {"mnu2",
     "会员管理",
     {{"mnukhxxEdit", "客户信息添加", "frm客户信息Edit", true},
      {"mnukhxxManage", "客户信息管理", "frm客户信息Manage", false},
      {"mnu3", "-", nullptr, false},
      {"mnuhylxxxManage", "类型信息管理", "frm会员类型Manage", false},
      {"mnuhylxxxEdit", "类型信息添加", "frm会员类型Edit", true}}},
    {"mnu4",
     "日常业务",
     {{"mnuqczlxxEdit", "租车", "frm租车Edit", true},
      {"mnubar", "租车信息管理", "frm租车Manage", false},
      {"mnuqczlxxManage", "还车管理", "frm还车Manage", false},
      {"mnuDueManage", "到期提醒", "frm到期提醒Manage", false},
      {"mnuReservationEdit", "预约", "frm预约信息Edit", true},
      {"mnuReservationManage", "预约信息管理", "frm预约信息Manage", false},
      {"mnuBookingSheet", "车辆排期", "frm车辆排期", false},
      {"mnuTransferEdit", "调车", "frm调车Edit", true},
      {"mnuTransferManage", "调车记录管理", "frm调车记录Manage", false}}},
    {"mnu5", "查询分析", {{"mnuSystemmaintenance", "查询分析(&P)", "frmFind", false}}},
    {"mnuReports",
     "统计报表(&T)",
     {{"mnuDailyReport", "日结", "frm日结Report", false},
      {"mnuRevenueReport", "营业额", "frm营业额Report", false},
      {"mnuUtilisationReport", "车辆利用率", "frm车辆利用率Report", false},
      {"mnuCustomersReport", "客户排行", "frm客户排行Report", false},
      {"mnuHoldingsReport", "在押与待收", "frm在押与待收Report", false}}},
};

} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    guardAltLetters();
    setObjectName(QStringLiteral("mdiFrm"));
    setWindowTitle(QStringLiteral("Code"));
    m_area = new QMdiArea(this);
    m_area->setObjectName(QStringLiteral("mdiArea"));
    m_area->setBackground(QColor(128, 128, 128));
    setCentralWidget(m_area);
    buildMenus();
    // A chain's counter always sees which branch it works for.
    if (workstationBranch().chain) {
        auto* branch = new QLabel(QStringLiteral("网点: ") + workstationBranch().name, this);
        branch->setObjectName(QStringLiteral("lblBranch"));
        statusBar()->addPermanentWidget(branch);
    }
    // The design client area, 11685 x 7665 twips, below the menu bar.
    resize(twips(11685), twips(7665) + menuBar()->sizeHint().height());
}

void MainWindow::buildMenus()
{
    for (const TopMenu& top : kMenus) {
        QMenu* menu = menuBar()->addMenu(u(top.caption));
        menu->setObjectName(u(top.name));
        for (const MenuItem& item : top.items) {
            if (u(item.caption) == QLatin1String("-")) {
                menu->addSeparator()->setObjectName(u(item.name));
                continue;
            }
            QAction* action = menu->addAction(u(item.caption));
            action->setObjectName(u(item.name));
            const QString target = u(item.opens);
            if (item.editor) {
                connect(action, &QAction::triggered, this, [this, target] {
                    openEditor(target, this);
                    StampCaptions();
                });
            } else {
                connect(action, &QAction::triggered, this, [this, target] { showChild(target); });
            }
        }
        if (top.name == std::string_view("mnu_SysTem")) {
            QAction* officeItem = menu->addAction(QStringLiteral("公司信息设置"));
            officeItem->setObjectName(QStringLiteral("mnuOfficeEdit"));
            connect(officeItem, &QAction::triggered, this, &MainWindow::mnuOfficeEdit_Click);
            QAction* backup = menu->addAction(QStringLiteral("备份数据库"));
            backup->setObjectName(QStringLiteral("mnuBackup"));
            connect(backup, &QAction::triggered, this, &MainWindow::mnuBackup_Click);
            QAction* log = menu->addAction(QStringLiteral("操作日志"));
            log->setObjectName(QStringLiteral("mnuActionLogManage"));
            connect(log, &QAction::triggered, this, [this] { showChild(QStringLiteral("frm操作日志Manage")); });
            // The chain's branches: a single office has one and may add the next here.
            QAction* addBranch = menu->addAction(QStringLiteral("网点信息添加"));
            addBranch->setObjectName(QStringLiteral("mnuBranchEdit"));
            connect(addBranch, &QAction::triggered, this, [this] {
                openEditor(QStringLiteral("frm网点信息Edit"), this);
                StampCaptions();
            });
            QAction* branches = menu->addAction(QStringLiteral("网点信息管理"));
            branches->setObjectName(QStringLiteral("mnuBranchManage"));
            connect(branches, &QAction::triggered, this, [this] { showChild(QStringLiteral("frm网点信息Manage")); });
            // The two that end this run, set apart from the office's work.
            menu->addSeparator()->setObjectName(QStringLiteral("mnuSessionSeparator"));
            QAction* again = menu->addAction(QStringLiteral("重新登陆(&R)"));
            again->setObjectName(QStringLiteral("mnu_LoginAgain"));
            connect(again, &QAction::triggered, this, &MainWindow::mnu_LoginAgain_Click);
            QAction* exit = menu->addAction(QStringLiteral("退出系统(&X)"));
            exit->setObjectName(QStringLiteral("mnu_Exit"));
            connect(exit, &QAction::triggered, this, &MainWindow::mnu_Exit_Click);
        }
    }

    // Cars move between branches only on a chain.
    const bool chain = workstationBranch().chain;
    for (const char* name : {"mnuTransferEdit", "mnuTransferManage"}) {
        if (QAction* item = findChild<QAction*>(QString::fromUtf8(name)))
            item->setVisible(chain);
    }

    m_windowMenu = menuBar()->addMenu(QStringLiteral("窗口(&W)"));
    m_windowMenu->setObjectName(QStringLiteral("mnuWindowTop"));
    QAction* closeActive = new QAction(QStringLiteral("关闭当前窗体"), this);
    closeActive->setObjectName(QStringLiteral("mnCloseAc"));
    closeActive->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(closeActive, &QAction::triggered, this, &MainWindow::mnCloseAc_Click);
    QAction* closeOthers = new QAction(QStringLiteral("关闭其它窗体"), this);
    closeOthers->setObjectName(QStringLiteral("mnuCloseOtherAc"));
    closeOthers->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(closeOthers, &QAction::triggered, this, &MainWindow::mnuCloseOtherAc_Click);
    // The shortcuts work with the menu closed, so the actions belong to the window too.
    addAction(closeActive);
    addAction(closeOthers);
    rebuildWindowMenu();
    connect(m_windowMenu, &QMenu::aboutToShow, this, &MainWindow::rebuildWindowMenu);

    QAction* about = menuBar()->addAction(QStringLiteral("关于"));
    about->setObjectName(QStringLiteral("mnu_About"));
    connect(about, &QAction::triggered, this, &MainWindow::mnu_About_Click);
}

void MainWindow::rebuildWindowMenu()
{
    QAction* closeActive = findChild<QAction*>(QStringLiteral("mnCloseAc"));
    QAction* closeOthers = findChild<QAction*>(QStringLiteral("mnuCloseOtherAc"));
    m_windowMenu->clear();
    m_windowMenu->addAction(closeActive);
    m_windowMenu->addAction(closeOthers);
    const QList<QMdiSubWindow*> windows = m_area->subWindowList();
    if (windows.isEmpty())
        return;
    m_windowMenu->addSeparator();
    QMdiSubWindow* active = m_area->activeSubWindow();
    int n = 0;
    for (QMdiSubWindow* sub : windows) {
        QAction* entry = m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(sub->windowTitle()));
        entry->setObjectName(QStringLiteral("windowListEntry"));
        entry->setCheckable(true);
        entry->setChecked(sub == active);
        connect(entry, &QAction::triggered, this, [this, sub] { m_area->setActiveSubWindow(sub); });
    }
}

QWidget* MainWindow::showChild(const QString& name)
{
    for (QMdiSubWindow* sub : m_area->subWindowList()) {
        // A window closed a moment ago (Esc, then the menu at once) is on its way out: a new
        // one is opened instead of bringing the closing one forward.
        if (sub->widget() && sub->isVisible() && sub->widget()->objectName() == name) {
            m_area->setActiveSubWindow(sub);
            sub->widget()->setFocus();
            return sub->widget();
        }
    }
    QWidget* child = createChildWindow(name);
    if (!child)
        return nullptr;
    child->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = m_area->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Ctrl+W is the menu's "关闭当前窗体"; the child's own system menu must not claim it too.
    if (QMenu* system = sub->systemMenu()) {
        for (QAction* a : system->actions()) {
            QList<QKeySequence> keys = a->shortcuts();
            if (keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_W)) > 0)
                a->setShortcuts(keys);
        }
    }
    FitToMainWindow(child);
    sub->show();
    m_area->setActiveSubWindow(sub);
    return child;
}

QWidget* MainWindow::activeChild() const
{
    QMdiSubWindow* sub = m_area->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

bool MainWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        StampCaptions();
    return QMainWindow::event(event);
}

void MainWindow::mnCloseAc_Click()
{
    if (QMdiSubWindow* sub = m_area->activeSubWindow())
        sub->close();
}

void MainWindow::mnuCloseOtherAc_Click()
{
    QMdiSubWindow* active = m_area->activeSubWindow();
    if (!active)
        return;
    for (QMdiSubWindow* sub : m_area->subWindowList()) {
        if (sub != active) {
            sub->hide();
            sub->close();
        }
    }
    m_area->setActiveSubWindow(active);
}

MainWindow::~MainWindow()
{
    for (std::thread& work : m_background)
        work.join();
}

void MainWindow::runInBackground(std::function<void()> work)
{
    m_background.emplace_back(std::move(work));
}

void MainWindow::afterSignIn()
{
    // A file database gets its copy of the day at the first sign-in; a failure is said and
    // work goes on.
    if (hasCurrentDb() && gCurrentDb().isOpen() && gCurrentDb().engine() == EngineKind::Sqlite) {
        const QString location = gCurrentDb().location();
        const QString folder = backupFolderFor(location);
        const QDateTime now = currentDateTime();
        runInBackground([this, location, folder, now] {
            // One backup at a time, so that a second finds the day's copy the first took.
            static std::mutex oneAtATime;
            const BackupOutcome outcome = [&] {
                const std::lock_guard<std::mutex> lock(oneAtATime);
                return dailyBackup(location, folder, now);
            }();
            QMetaObject::invokeMethod(
                this,
                [this, error = outcome.error] {
                    if (!error.isEmpty())
                        ShowMsg(QStringLiteral("今天的数据库备份没有成功: ") + error, vbInformation);
                    emit dailyBackupDone();
                },
                Qt::QueuedConnection);
        });
    }
    showDueListIfAny();
}

void MainWindow::showDueListIfAny()
{
    if (!hasCurrentDb() || !gCurrentDb().isOpen()) {
        emit dueListChecked();
        return;
    }
    const QString location = gCurrentDb().location();
    const QDateTime now = currentDateTime();
    // A chain's workstation is reminded of its own branch.
    const WorkstationBranch branch = workstationBranch();
    runInBackground([this, location, now, branch] {
        std::optional<RecordSet> due;
        try {
            clsCurrentDb db(location, clsCurrentDb::SchemaCheck::None);
            if (db.isOpen())
                due = branch.chain && branch.id > 0 ? rental::dueListAtBranch(db, now, branch.id)
                                                    : rental::dueList(db, now);
        } catch (const DbError&) {
            // the list itself says what is wrong when it is opened
        }
        QMetaObject::invokeMethod(
            this,
            [this, due = std::move(due)]() mutable {
                // It opens by itself for contracts due back and the day's pickups and no-shows;
                // licences and papers ending soon wait until it is opened.
                bool contractsDue = false;
                if (due) {
                    const int what = due->fieldIndex(QString::fromUtf8(rental::kDueWhatColumn));
                    for (int r = 0; r < due->RecordCount() && !contractsDue; ++r) {
                        const QString reminder = due->text(r, what);
                        contractsDue = reminder == rental::kReminderReturn ||
                                       reminder.startsWith(rental::kReminderArrival) ||
                                       reminder.startsWith(rental::kReminderPickup) ||
                                       reminder.startsWith(rental::kReminderNoShow);
                    }
                }
                if (contractsDue) {
                    rental::offerDueContracts(std::move(*due));
                    showChild(QStringLiteral("frm到期提醒Manage"));
                    // A list already open was only brought forward: the rows are not kept for
                    // a later opening, which reads its own.
                    rental::takeOfferedDueContracts();
                }
                emit dueListChecked();
            },
            Qt::QueuedConnection);
    });
}

void MainWindow::mnuBackup_Click()
{
    if (!gCurrentDb().isOpen()) {
        ShowMsg(QStringLiteral("备份失败: 数据库没有连接"), vbInformation);
        return;
    }
    // A copy of a large database takes seconds: it is taken off the window's thread, the item
    // greyed until it is done, and the outcome told then.
    QAction* item = qobject_cast<QAction*>(sender());
    if (item)
        item->setEnabled(false);
    const QString location = gCurrentDb().location();
    const QString folder = backupFolderFor(location);
    const QDateTime now = currentDateTime();
    runInBackground([this, location, folder, now, item = QPointer<QAction>(item)] {
        const BackupOutcome outcome = backupNow(location, folder, now);
        QMetaObject::invokeMethod(
            this,
            [this, outcome, item] {
                if (item)
                    item->setEnabled(true);
                if (outcome.error.isEmpty())
                    ShowMsg(QStringLiteral("数据库已备份到 ") + QDir::toNativeSeparators(outcome.file) +
                                QStringLiteral("\n备份文件夹中现有") + backupSpaceText(outcome) + QStringLiteral("。"),
                            vbInformation);
                else
                    ShowMsg(QStringLiteral("备份失败: ") + outcome.error, vbInformation);
                emit backupNowDone();
            },
            Qt::QueuedConnection);
    });
}

void MainWindow::mnu_LoginAgain_Click()
{
    ClearSession();
    if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), {})) {
        ShowMsg(QStringLiteral("您必须发布软件后,才可以运行此功能!"), vbInformation);
        return;
    }
    endProgram(0);
}

void MainWindow::mnu_Exit_Click()
{
    ClearSession();
    endProgram(0);
}

void MainWindow::remindOfBuiltInPassword(std::optional<qint64> adminId)
{
    // A read-only database could not store a new password, and the operator has been told so.
    if (!adminId || gUserPassword != QLatin1String(kBuiltInPassword) || !hasCurrentDb() || gCurrentDb().isReadOnly())
        return;
    const QString question = QStringLiteral("您用的是初始密码,人人都知道它,为了安全请尽快修改。\r\n现在就修改吗?");
    if (ShowMsg(question, vbYesNo + vbQuestion) != vbYes)
        return;
    const QString condition = QStringLiteral(" ID=%1").arg(*adminId);
    openEditor(QStringLiteral("frm管理员Edit"), this, condition, QStringLiteral("当前编辑记录 ") + condition);
    StampCaptions();
}

void MainWindow::mnuOfficeEdit_Click()
{
    // One row of details: edited where it exists, added where the office has none yet.
    qint64 key = 0;
    try {
        key = officeDetailsKey(gCurrentDb());
    } catch (const DbError& e) {
        ShowMsg(QStringLiteral("读取公司信息失败: ") + e.message(), vbInformation);
        return;
    }
    const QString condition = key > 0 ? QStringLiteral(" ID=%1").arg(key) : QString();
    openEditor(QStringLiteral("frm公司信息Edit"), this, condition);
    StampCaptions();
}

void MainWindow::mnu_About_Click()
{
    ShowMsg(GetCaptionTag(), vbInformation);
}
