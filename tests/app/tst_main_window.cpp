// The main window: its menu tree, the window menu's actions, captions, and the helpers that
// walk windows.
#include "app/main_window.h"
#include "data/session.h"
#include "support/prompt_script.h"
#include "support/test_database.h"
#include "windows/support/access_keys.h"
#include "windows/support/window_utils.h"
#include "windows/window_registry.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QAction* action(MainWindow& w, const char* name)
{
    return w.findChild<QAction*>(QString::fromUtf8(name));
}

struct SeenEditor
{
    int opened = 0;
    QString tag;
};
SeenEditor seen;
} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        for (const char* name : {"testA", "testB", "testC"}) {
            registerChildWindow(QString::fromUtf8(name), [name] {
                auto* w = new QWidget;
                w->setObjectName(QString::fromUtf8(name));
                w->setWindowTitle(QString::fromUtf8(name));
                return w;
            });
        }
        // A child window with a button whose access key the menu bar also uses (车辆信息(&A)).
        registerChildWindow(QStringLiteral("testKeys"), [] {
            auto* w = new QWidget;
            w->setObjectName(QStringLiteral("testKeys"));
            auto* layout = new QVBoxLayout(w);
            auto* value = new QLineEdit(w);
            value->setObjectName(QStringLiteral("Text1"));
            auto* button = new QPushButton(QStringLiteral("筛选(&A)"), w);
            button->setObjectName(QStringLiteral("cmdFilter"));
            layout->addWidget(value);
            layout->addWidget(button);
            giveAccessKeysPriority(w);
            return w;
        });
        // Stand in for editors: record their record condition and close.
        for (const char* name : {"frm汽车Edit", "frm管理员Edit"})
            registerEditor(QString::fromUtf8(name), [](QWidget* parent) {
                auto* d = new QDialog(parent);
                QTimer::singleShot(0, d, [d] {
                    ++seen.opened;
                    seen.tag = tagOf(d);
                    d->reject();
                });
                return d;
            });
    }

    void menuTree_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        const char* rows[][2] = {
            {"mnuglyxxEdit", "管理员信息添加"},
            {"mnuglyxxManage", "管理员信息管理"},
            {"mnu_LoginAgain", "重新登陆(&R)"},
            {"mnu_Exit", "退出系统(&X)"},
            {"保险公司添加", "保险公司添加"},
            {"保险公司管理", "保险公司管理"},
            {"销售商添加", "销售商添加"},
            {"销售商管理", "销售商管理"},
            {"车位添加", "车位添加"},
            {"车位管理", "车位管理"},
            {"mnuclxxEdit", "车辆信息添加"},
            {"mnuclxxManage", "车辆信息管理"},
            {"mnukhxxEdit", "客户信息添加"},
            {"mnukhxxManage", "客户信息管理"},
            {"mnuhylxxxManage", "类型信息管理"},
            {"mnuhylxxxEdit", "类型信息添加"},
            {"mnuqczlxxEdit", "租车"},
            {"mnubar", "租车信息管理"},
            {"mnuqczlxxManage", "还车管理"},
            {"mnuSystemmaintenance", "查询分析(&P)"},
            {"mnuDailyReport", "日结"},
            {"mnuRevenueReport", "营业额"},
            {"mnuUtilisationReport", "车辆利用率"},
            {"mnuCustomersReport", "客户排行"},
            {"mnCloseAc", "关闭当前窗体"},
            {"mnuCloseOtherAc", "关闭其它窗体"},
            {"mnu_About", "关于"},
        };
        for (const auto& r : rows)
            QTest::newRow(r[0]) << QString::fromUtf8(r[0]) << QString::fromUtf8(r[1]);
    }
    void menuTree()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        MainWindow w;
        QAction* a = w.findChild<QAction*>(name);
        QVERIFY2(a, qPrintable(name));
        QCOMPARE(a->text(), caption);
    }

    void topMenusAndShortcuts()
    {
        MainWindow w;
        QStringList tops;
        for (QAction* a : w.menuBar()->actions())
            tops << a->text();
        QCOMPARE(tops, (QStringList{"系统设置(&F)", "辅助信息", "车辆信息(&A)", "会员管理", "日常业务", "查询分析",
                                    "统计报表(&T)", "窗口(&W)", "关于"}));
        QCOMPARE(action(w, "mnCloseAc")->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
        QCOMPARE(action(w, "mnuCloseOtherAc")->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
        QVERIFY(w.findChild<QMenu*>(QStringLiteral("mnu2"))->actions().at(2)->isSeparator());
        // "系统设置(&F)": the two items that end the run come last, after a separator.
        const QList<QAction*> system = w.findChild<QMenu*>(QStringLiteral("mnu_SysTem"))->actions();
        QVERIFY(system.size() >= 4);
        QVERIFY(system.at(system.size() - 3)->isSeparator());
        QCOMPARE(system.at(system.size() - 2)->objectName(), QStringLiteral("mnu_LoginAgain"));
        QCOMPARE(system.last()->objectName(), QStringLiteral("mnu_Exit"));
    }

    void captionTagOnActivation()
    {
        MainWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Code"));
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTRY_COMPARE(w.windowTitle(), QStringLiteral("Code--设计制作Tavrel演示版本"));
        StampCaptions();
        QCOMPARE(w.windowTitle(), QStringLiteral("Code--设计制作Tavrel演示版本"));
    }

    void childWindowsOpenOnce()
    {
        MainWindow w;
        w.show();
        QWidget* a = w.showChild(QStringLiteral("testA"));
        w.showChild(QStringLiteral("testB"));
        QCOMPARE(w.showChild(QStringLiteral("testA")), a);
        QCOMPARE(w.mdiArea()->subWindowList().size(), 2);
        QCOMPARE(w.activeChild(), a);
        // It fills the client area.
        QCOMPARE(a->parentWidget()->geometry().topLeft(), QPoint(0, 0));
        QCOMPARE(a->parentWidget()->size(), w.mdiArea()->viewport()->size());
    }

    void closeActiveAndOthers()
    {
        MainWindow w;
        w.show();
        w.mnCloseAc_Click(); // nothing open: nothing happens
        w.mnuCloseOtherAc_Click();
        w.showChild(QStringLiteral("testA"));
        QWidget* b = w.showChild(QStringLiteral("testB"));
        w.showChild(QStringLiteral("testC"));
        w.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(b->parentWidget()));
        action(w, "mnuCloseOtherAc")->trigger();
        QTRY_COMPARE(w.mdiArea()->subWindowList().size(), 1);
        QCOMPARE(w.activeChild(), b);
        action(w, "mnCloseAc")->trigger();
        QTRY_COMPARE(w.mdiArea()->subWindowList().size(), 0);
    }

    // The keys work from inside a child window, and only the menu's action answers them.
    void shortcutsFromTheKeyboard()
    {
        MainWindow w;
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.showChild(QStringLiteral("testA"));
        QWidget* b = w.showChild(QStringLiteral("testB"));
        w.showChild(QStringLiteral("testC"));
        w.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(b->parentWidget()));
        QTest::keyClick(b, Qt::Key_O, Qt::ControlModifier);
        QTRY_COMPARE(w.mdiArea()->subWindowList().size(), 1);
        QTest::keyClick(b, Qt::Key_W, Qt::ControlModifier);
        QTRY_COMPARE(w.mdiArea()->subWindowList().size(), 0);
    }

    void childButtonsTakeTheirAccessKeys()
    {
        MainWindow w;
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QWidget* child = w.showChild(QStringLiteral("testKeys"));
        auto* value = child->findChild<QLineEdit*>(QStringLiteral("Text1"));
        auto* button = child->findChild<QPushButton*>(QStringLiteral("cmdFilter"));
        int clicks = 0;
        connect(button, &QPushButton::clicked, button, [&] { ++clicks; });
        value->setFocus();
        QTRY_VERIFY(value->hasFocus());
        QTest::keyClick(value, Qt::Key_A, Qt::AltModifier);
        QTRY_COMPARE(clicks, 1);
        QCOMPARE(value->text(), QString());
        QVERIFY(!w.findChild<QMenu*>(QStringLiteral("mnuAdmin"))->isVisible());
    }

    void windowMenuListsChildren()
    {
        MainWindow w;
        w.show();
        w.showChild(QStringLiteral("testA"));
        QWidget* b = w.showChild(QStringLiteral("testB"));
        QMenu* menu = w.findChild<QMenu*>(QStringLiteral("mnuWindowTop"));
        Q_EMIT menu->aboutToShow();
        QList<QAction*> entries;
        for (QAction* a : menu->actions()) {
            if (a->objectName() == QLatin1String("windowListEntry"))
                entries << a;
        }
        QCOMPARE(entries.size(), 2);
        QVERIFY(!entries[0]->isChecked());
        QVERIFY(entries[1]->isChecked());
        entries[0]->trigger();
        QVERIFY(w.activeChild() != b);
    }

    void editorItemOpensInAddMode()
    {
        MainWindow w;
        seen = {};
        action(w, "mnuclxxEdit")->trigger();
        QCOMPARE(seen.opened, 1);
        QCOMPARE(seen.tag, QString());
    }

    void builtInPasswordReminder_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("opened");
        QTest::newRow("built-in, change it now") << "kelpo" << int(vbYes) << true << true;
        QTest::newRow("built-in, later") << "kelpo" << int(vbNo) << true << false;
        QTest::newRow("an own password") << "s3cret" << int(vbYes) << false << false;
    }
    // Signed in with the built-in password: offered, not forced, the administrator editor on
    // that administrator.
    void builtInPasswordReminder()
    {
        QFETCH(QString, password);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, opened);
        TestDatabase db;
        PromptScript prompts;
        prompts.answer(answer);
        gUserPassword = password;
        MainWindow w;
        seen = {};
        w.remindOfBuiltInPassword(7);
        gUserPassword.clear();
        setCurrentDb(nullptr);
        QCOMPARE(prompts.count(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(prompts.messages().first().buttons, vbYesNo + vbQuestion);
        QCOMPARE(seen.opened, opened ? 1 : 0);
        if (opened)
            QCOMPARE(seen.tag, QStringLiteral(" ID=7"));
    }

    void aboutAndExit()
    {
        PromptScript prompts;
        MainWindow w;
        action(w, "mnu_About")->trigger();
        QCOMPARE(prompts.last(), QStringLiteral("-设计制作Tavrel演示版本"));
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, w.mnu_Exit_Click());
    }

    void checkRequiredAndClearControls()
    {
        PromptScript prompts;
        QWidget window;
        auto* optional = new QLineEdit(&window);
        auto* blank = new QLineEdit(QStringLiteral(" "), &window);
        auto* empty = new QLineEdit(&window);
        auto* later = new QLineEdit(&window);
        setTag(blank, QStringLiteral("1"));
        setTag(empty, QStringLiteral("1"));
        setTag(later, QStringLiteral("1"));
        window.show();
        QVERIFY(!CheckRequired(&window));
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("必填项,不允许为空!")});
        QCOMPARE(prompts.messages()[0].buttons, 64);
        QTRY_VERIFY(empty->hasFocus());
        empty->setText(QStringLiteral("x"));
        later->setText(QStringLiteral("y"));
        QVERIFY(CheckRequired(&window)); // a text of blanks counts as filled
        ClearControls(&window);
        QCOMPARE(blank->text(), QString());
        QCOMPARE(optional->text(), QString());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
