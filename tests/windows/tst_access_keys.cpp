// Alt+letter at the keyboard, in every kind of window: a key that a visible, enabled button
// claims presses it; any other never types its letter into the focused field (a field entered
// by focus has its text selected, so the letter would replace it).
#include "app/login_window.h"
#include "data/session.h"
#include "rental/rental_edit_window.h"
#include "rental/return_window.h"
#include "support/prompt_script.h"
#include "support/test_database.h"
#include "windows/editors/editor_fixture.h"
#include "windows/list/list_catalogue.h"
#include "windows/list/list_window.h"
#include "windows/support/access_keys.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

std::unique_ptr<QWidget> makeWindow(const QString& kind)
{
    std::unique_ptr<QWidget> w;
    if (kind == QLatin1String("login")) {
        w = std::make_unique<LoginWindow>();
    } else if (kind == QLatin1String("rental")) {
        w = std::make_unique<RentalEditWindow>();
    } else if (kind == QLatin1String("return")) {
        w = std::make_unique<ReturnWindow>();
    } else if (kind == QLatin1String("list")) {
        w = std::make_unique<ListWindow>(*findListWindowEntry(QStringLiteral("frm汽车Manage")));
    } else if (kind == QLatin1String("administrator, edit mode")) {
        const RecordSet rs = gCurrentDb().OpenRecordset(QStringLiteral("select min(\"ID\") from \"管理员信息\""));
        w = makeEditor(QStringLiteral("frm管理员Edit"));
        setTag(w.get(), condition(rs.text(0, 0).toLongLong()));
    } else {
        w = makeEditor(kind);
    }
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get()))
        qWarning("window did not become active");
    return w;
}

QLineEdit* focusedField(QWidget* window, const char* name, const QString& text)
{
    auto* field = window->findChild<QLineEdit*>(QString::fromLatin1(name));
    if (!field)
        qFatal("no field %s", name);
    field->setText(text);
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    return field;
}

} // namespace

class TestAccessKeys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void unclaimedLetterNeverTypes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<int>("key");
        QTest::newRow("sign-in, Alt+X") << "login" << QByteArray("txtUser") << int(Qt::Key_X);
        QTest::newRow("vehicle editor in add mode, Alt+S") << "frm汽车Edit" << QByteArray("Text2") << int(Qt::Key_S);
        QTest::newRow("vehicle editor in add mode, Alt+D") << "frm汽车Edit" << QByteArray("Text7") << int(Qt::Key_D);
        QTest::newRow("customer editor, Alt+X") << "frm客户信息Edit" << QByteArray("Text2") << int(Qt::Key_X);
        QTest::newRow("administrator editor, hidden 删除, Alt+D")
            << "administrator, edit mode" << QByteArray("Text2") << int(Qt::Key_D);
        QTest::newRow("rental contract in add mode, Alt+S") << "rental" << QByteArray("Text9") << int(Qt::Key_S);
        QTest::newRow("return settlement, Alt+D") << "return" << QByteArray("Text12") << int(Qt::Key_D);
        QTest::newRow("list window, Alt+X") << "list" << QByteArray("Text1") << int(Qt::Key_X);
        QTest::newRow("list window, Alt+D") << "list" << QByteArray("Text1") << int(Qt::Key_D);
    }
    void unclaimedLetterNeverTypes()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, field);
        QFETCH(int, key);
        TestDatabase db;
        PromptScript prompts;
        auto w = makeWindow(kind);
        QLineEdit* line = focusedField(w.get(), field.constData(), QStringLiteral("admin"));
        QTest::keyClick(line, Qt::Key(key), Qt::AltModifier);
        QTest::keyClick(line, Qt::Key(key), Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(line->text(), QStringLiteral("admin"));
        QVERIFY(w->isVisible());
        // Plain typing still types.
        QTest::keyClick(line, Qt::Key_End);
        QTest::keyClicks(line, QStringLiteral("d"));
        QCOMPARE(line->text(), QStringLiteral("admind"));
    }

    // What a button claims still presses it, from inside a field.
    void claimedLetterPressesItsButton_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("member type editor") << "frm会员类型Edit" << QByteArray("Text2");
        QTest::newRow("administrator editor") << "administrator, edit mode" << QByteArray("Text2");
        QTest::newRow("rental contract") << "rental" << QByteArray("Text9");
        QTest::newRow("return settlement") << "return" << QByteArray("Text12");
        QTest::newRow("list window") << "list" << QByteArray("Text1");
    }
    void claimedLetterPressesItsButton()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, field);
        TestDatabase db;
        PromptScript prompts;
        auto w = makeWindow(kind);
        QLineEdit* line = focusedField(w.get(), field.constData(), QStringLiteral("x"));
        QTest::keyClick(line, Qt::Key_C, Qt::AltModifier); // 关闭(&C)
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(line->text(), QStringLiteral("x"));
    }

    // Alt held after Alt+F: the open menu takes the letter as its item's access key.
    void openMenuTakesAltLetters()
    {
        guardAltLetters();
        QMenu menu;
        QAction* exit = menu.addAction(QStringLiteral("退出系统(&X)"));
        QSignalSpy triggered(exit, &QAction::triggered);
        menu.popup(QPoint(20, 20));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QTest::keyClick(&menu, Qt::Key_X, Qt::AltModifier);
        QTRY_COMPARE(triggered.count(), 1);
    }
};

QTEST_MAIN(TestAccessKeys)
#include "tst_access_keys.moc"
