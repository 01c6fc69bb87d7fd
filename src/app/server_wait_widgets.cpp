#include "app/server_wait_widgets.h"

#include "common/prompts.h"
#include "data/location.h"
#include "data/server_wait.h"

#include <QApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QProcess>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <thread>

namespace {

bool onWindowThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

QMainWindow* mainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<QMainWindow*>(w); main && main->isVisible())
            return main;
    }
    return nullptr;
}

// The status bar is there only while the session waits: the main window keeps its whole
// client area for the child windows otherwise.
void showWaiting(bool waiting)
{
    if (!onWindowThread())
        return;
    QMainWindow* main = mainWindow();
    if (!main)
        return;
    if (waiting) {
        main->statusBar()->setObjectName(QStringLiteral("statusReconnecting"));
        main->statusBar()->showMessage(QString::fromUtf8(kReconnectingNotice));
        main->statusBar()->repaint();
    } else if (main->findChild<QStatusBar*>(QStringLiteral("statusReconnecting"))) {
        main->setStatusBar(nullptr);
    }
}

// The windows go on painting and their timers run; what the clerk clicks or types waits until
// the session is back (it would start a second access in the middle of this one).
void pauseKeepingWindows(int ms)
{
    if (!onWindowThread()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool askAfterMinute(const QString& location, const QString& reason)
{
    if (!onWindowThread())
        return false;
    for (;;) {
        const int answer = ShowMsg(QStringLiteral("与数据库 %1 的连接断开了, 一分钟内没能重新连上:\n%2\n\n"
                                                  "正在填写的内容都还在。请检查服务器或网络后按“重试”; “退出”结束程序; "
                                                  "“另选数据库位置”则本工作站改用另一个已有的数据库 (程序会重新启动)。")
                                       .arg(locationForDisplay(location), reason),
                                   vbRetryQuitElsewhere + vbExclamation);
        if (answer == vbRetry)
            return true;
        if (answer != vbElsewhere)
            endProgram(0);
        // The new location is stored; the program starts again on it, as after 重新登陆.
        if (chooseAnotherLocation(location)) {
            QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
            endProgram(0);
        }
    }
}

} // namespace

void installServerWaitWidgets()
{
    ServerWaitHandlers handlers;
    handlers.show = showWaiting;
    handlers.pause = pauseKeepingWindows;
    handlers.stillAway = askAfterMinute;
    setServerWaitHandlers(handlers);
}
