// A paste longer than a line edit holds is cut by the line edit; the operator is told.
#include "support/prompt_script.h"
#include "windows/support/paste_guard.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

class TestPasteGuard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { installPasteGuard(*qApp); }

    void paste_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("selected"); // characters selected from the start
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("dropped"); // 0: nothing said
        QTest::newRow("fits") << "" << 0 << "0123456789"
                              << "0123456789" << 0;
        QTest::newRow("too long") << "" << 0 << "0123456789AB"
                                  << "0123456789" << 2;
        QTest::newRow("added to a text") << "abcd" << 0 << "0123456789"
                                         << "abcd012345" << 4;
        QTest::newRow("replacing a selection fits") << "abcd" << 4 << "0123456789"
                                                    << "0123456789" << 0;
    }
    void paste()
    {
        QFETCH(QString, before);
        QFETCH(int, selected);
        QFETCH(QString, clipboard);
        QFETCH(QString, after);
        QFETCH(int, dropped);
        PromptScript prompts;
        QLineEdit edit;
        edit.setMaxLength(10);
        edit.setText(before);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.setFocus();
        edit.setSelection(0, selected);
        if (selected == 0)
            edit.end(false);
        QGuiApplication::clipboard()->setText(clipboard);
        QTest::keySequence(&edit, QKeySequence::Paste);
        QCOMPARE(edit.text(), after);
        QCoreApplication::processEvents();
        QCOMPARE(prompts.texts(), dropped ? QStringList{pasteCutMessage(10, dropped)} : QStringList());
    }

    // The line edit's own context menu still pastes, and says so when the paste was cut.
    void contextMenuPaste()
    {
        PromptScript prompts;
        QLineEdit edit;
        edit.setMaxLength(4);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QGuiApplication::clipboard()->setText(QStringLiteral("123456"));
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), edit.mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(&edit, &event);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
        QAction* paste = nullptr;
        for (QAction* a : menu->actions()) {
            if (a->text().contains(QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText)))
                paste = a;
        }
        QVERIFY(paste);
        menu->setActiveAction(paste);
        QTest::keyClick(menu, Qt::Key_Return);
        QCOMPARE(edit.text(), QStringLiteral("1234"));
        QTRY_COMPARE(prompts.texts(), QStringList{pasteCutMessage(4, 2)});
    }
};

QTEST_MAIN(TestPasteGuard)
#include "tst_paste_guard.moc"
