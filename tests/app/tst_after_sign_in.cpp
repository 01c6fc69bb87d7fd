// Right after sign-in: the day's copy of a file database, and the due list when something is
// due. A backup that fails is said and work goes on; "备份数据库" takes a copy at once and says
// where it is.
#include "app/main_window.h"
#include "data/backup.h"
#include "data/settings.h"
#include "rental/register_rental_lists.h"
#include "support/prompt_script.h"
#include "support/test_database.h"
#include "windows/list/register_list_windows.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestAfterSignIn : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_program;

private Q_SLOTS:
    void initTestCase()
    {
        registerListWindows();
        registerRentalLists();
        setAppPathForTests(m_program.path());
    }
    void cleanupTestCase() { setAppPathForTests(QString()); }

    void backupThenDueList()
    {
        TestDatabase t(QStringLiteral("sqlite"), true); // the demo office has contracts due today
        PromptScript prompts;
        QTemporaryDir dir;
        const QString notAFolder = dir.filePath(QStringLiteral("file"));
        QFile(notAFolder).open(QIODevice::WriteOnly);
        WriteIni(QString::fromLatin1(kBackupFolderKey), notAFolder);

        MainWindow main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QSignalSpy backedUp(&main, &MainWindow::dailyBackupDone);
        QSignalSpy checked(&main, &MainWindow::dueListChecked);
        main.afterSignIn();
        // Neither the backup nor the due rows hold the window up: it returns before either is
        // done, and they are shown when they are.
        QCOMPARE(prompts.count(), 0);
        QCOMPARE(main.mdiArea()->subWindowList().size(), 0);
        QTRY_COMPARE(backedUp.count(), 1);
        QTRY_COMPARE(checked.count(), 1);
        QCOMPARE(prompts.count(), 1);
        QVERIFY2(prompts.last().startsWith(QStringLiteral("今天的数据库备份没有成功: ")), qPrintable(prompts.last()));
        QVERIFY(main.activeChild());
        QCOMPARE(main.activeChild()->objectName(), QStringLiteral("frm到期提醒Manage"));

        // Beside the database when no folder is named; once a day.
        WriteIni(QString::fromLatin1(kBackupFolderKey), QString());
        prompts.clear();
        main.afterSignIn();
        main.afterSignIn();
        QTRY_COMPARE(backedUp.count(), 3);
        QTRY_COMPARE(checked.count(), 3);
        QCOMPARE(prompts.count(), 0);
        const QDir folder(QFileInfo(t.location()).absolutePath() + QStringLiteral("/backup"));
        QCOMPARE(folder.entryList(QDir::Files).size(), 1);
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);

        QAction* now = main.findChild<QAction*>(QStringLiteral("mnuBackup"));
        QVERIFY(now);
        QCOMPARE(now->text(), QStringLiteral("备份数据库"));
        QTest::qWait(1100); // a copy is named by the second
        QSignalSpy done(&main, &MainWindow::backupNowDone);
        now->trigger();
        // Taken off the window's thread: the item is greyed until the copy is done.
        QVERIFY(!now->isEnabled());
        QTRY_COMPARE(done.count(), 1);
        QVERIFY(now->isEnabled());
        QCOMPARE(prompts.count(), 1);
        QVERIFY2(prompts.last().startsWith(QStringLiteral("数据库已备份到 ") + folder.path()),
                 qPrintable(prompts.last()));
        QCOMPARE(folder.entryList(QDir::Files).size(), 2);
        QCOMPARE(checkBackupFile(prompts.last().section(QLatin1Char('\n'), 0, 0).mid(8), false), QString());
        QVERIFY2(prompts.last().contains(QStringLiteral("每日备份 1 份")) &&
                     prompts.last().contains(QStringLiteral("手动备份 1 份")),
                 qPrintable(prompts.last()));
    }
};

QTEST_MAIN(TestAfterSignIn)
#include "tst_after_sign_in.moc"
