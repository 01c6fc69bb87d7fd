#include "app/app_setup.h"

#include "windows/support/access_keys.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/carrental-%1.png").arg(size), QSize(size, size));
    return icon;
}

bool loadQtTranslations(QApplication& app)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(&app);
    // The interface is Chinese: a system language Qt has no texts for gets Chinese ones, and
    // so do the calendar's month and day names. English is Qt's own language (its "translation"
    // only holds plural forms), and the C locale of a bare system names no language at all.
    const QLocale system = QLocale::system();
    const bool english = system.language() == QLocale::English || system.language() == QLocale::C;
    if (english || !translator->load(system, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        QLocale::setDefault(chinese);
        if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            delete translator;
            return false;
        }
    }
    QApplication::installTranslator(translator);
    return true;
}

void setUpApplication(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("carrental"));
    QApplication::setOrganizationName(QStringLiteral("carrental"));
    QApplication::setWindowIcon(programIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("org.carrental.CarRental"));
    loadQtTranslations(app);
    guardAltLetters();
}
