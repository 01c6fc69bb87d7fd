// carrental: signs the operator in, then runs the main window.
#include "app/app_setup.h"
#include "app/login_window.h"
#include "app/main_window.h"
#include "app/register_windows.h"
#include "windows/support/paste_guard.h"
#include "windows/support/widget_prompts.h"
#include "windows/window_registry.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    setUpApplication(app);
    installWidgetPrompts();
    installPasteGuard(app);
    registerAllWindows();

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
