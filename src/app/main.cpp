// carrental: signs the operator in, then runs the main window.
#include "app/login_window.h"
#include "app/main_window.h"
#include "common/gui/widget_prompts.h"
#include "windows/window_registry.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("carrental"));
    QApplication::setOrganizationName(QStringLiteral("carrental"));
    installWidgetPrompts();
    registerAllWindows();

    MainWindow* mainWindow = nullptr;
    LoginWindow login;
    QObject::connect(&login, &LoginWindow::signedIn, [&mainWindow] {
        mainWindow = new MainWindow;
        mainWindow->setAttribute(Qt::WA_DeleteOnClose);
        mainWindow->show();
        // Once the sign-in window has gone.
        QTimer::singleShot(0, mainWindow, &MainWindow::afterSignIn);
    });
    login.show();
    return app.exec();
}
