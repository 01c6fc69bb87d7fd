// carrental: signs the operator in, then runs the main window.
#include "app/app_setup.h"
#include "app/login_window.h"
#include "app/main_window.h"
#include "common/gui/widget_prompts.h"
#include "windows/window_registry.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    setUpApplication(app);
    installWidgetPrompts();
    registerAllWindows();

    MainWindow* mainWindow = nullptr;
    LoginWindow login;
    QObject::connect(&login, &LoginWindow::signedIn, [&mainWindow] {
        mainWindow = new MainWindow;
        mainWindow->setAttribute(Qt::WA_DeleteOnClose);
        mainWindow->show();
    });
    login.show();
    return app.exec();
}
