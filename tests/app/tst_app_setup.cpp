// What a run sets up before its first window: Qt's own texts in Chinese (or the system's
// language where Qt has it) and the program's icon on every window.
#include "app/app_setup.h"
#include "app/login_window.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QTest>

class TestAppSetup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    // The texts of a line edit's right-click menu, the dialog buttons and the calendar.
    void qtTextsAreTranslated()
    {
        const QString copy = QCoreApplication::translate("QWidgetTextControl", "&Copy");
        const QString lineCopy = QCoreApplication::translate("QLineEdit", "&Copy");
        QVERIFY2(lineCopy != QLatin1String("&Copy"), qPrintable(lineCopy));
        QVERIFY2(copy != QLatin1String("&Copy"), qPrintable(copy));
        const QLocale system = QLocale::system();
        if (system.language() == QLocale::English || system.language() == QLocale::C ||
            system.language() == QLocale::Chinese) {
            QCOMPARE(lineCopy, QStringLiteral("复制(&C)"));
            QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
            QCOMPARE(QLocale().language(), QLocale::Chinese);
            QCOMPARE(QLocale().monthName(1), QStringLiteral("一月"));
        }
    }

    void everyWindowHasTheProgramsIcon()
    {
        const QIcon icon = QApplication::windowIcon();
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.availableSizes().size(), 6);
        QVERIFY(!programIcon().pixmap(48, 48).isNull());
        LoginWindow login;
        QCOMPARE(login.windowIcon().cacheKey(), icon.cacheKey());
    }
};

QTEST_MAIN(TestAppSetup)
#include "tst_app_setup.moc"
