// carrental: signs the operator in, then runs the main window.
#include "app/app_setup.h"
#include "app/login_window.h"
#include "app/main_window.h"
#include "app/register_windows.h"
#include "app/server_wait_widgets.h"
#include "common/command_line.h"
#include "data/database_builder.h"
#include "rental/core/demo_office.h"
#include "windows/support/paste_guard.h"
#include "windows/support/widget_prompts.h"
#include "windows/window_registry.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

namespace {
// Read before the window system is asked for anything, so that --help works without a display.
const char kUsage[] =
    "用法: carrental [-platform NAME] [-display DISPLAY] [-style STYLE] [-stylesheet FILE] [-reverse]\n"
    "       carrental --help | --version\n"
    "  汽车租赁管理: 操作员登录后打开主窗口。数据库的位置、设置和文件见 carrental(1)。\n"
    "  其余是 Qt 的选项: 窗口系统插件、X 显示、界面风格、样式表文件、从右到左的布局。\n"
    "退出状态: 0 正常退出; 2 命令行有误。\n";
const char kOptions[] = "[-platform NAME] [-display DISPLAY] [-style STYLE] [-stylesheet FILE] [-reverse]";

} // namespace

int main(int argc, char** argv)
{
    if (const int answered = answerOptionsOnlyCommandLine(
            "carrental", CARRENTAL_VERSION, kUsage, optionsFromSynopsis(QString::fromLatin1(kOptions)), argc, argv);
        answered >= 0)
        return answered;
    QApplication app(argc, argv);
    setUpApplication(app);
    installWidgetPrompts();
    installServerWaitWidgets();
    installPasteGuard(app);
    registerAllWindows();
    setDemoOfficeMaker(rental::fillDemoOffice);

    MainWindow* mainWindow = nullptr;
    LoginWindow login;
    QObject::connect(&login, &LoginWindow::signedIn, [&mainWindow, &login] {
        mainWindow = new MainWindow;
        mainWindow->setAttribute(Qt::WA_DeleteOnClose);
        mainWindow->show();
        // Once the sign-in window has gone and the main window is up: the reminder of the built-in
        // password, then the day's backup and the due list.
        QTimer::singleShot(0, mainWindow, [w = mainWindow, id = login.adminId()] {
            w->remindOfBuiltInPassword(id);
            w->afterSignIn();
        });
    });
    login.show();
    return app.exec();
}
