// The data-bound combo: its list from the data source, the check when the focus leaves it, Enter
// and its fixed height; and the date-time picker's format.
#include "data/session.h"
#include "support/prompt_script.h"
#include "support/test_database.h"
#include "windows/controls/date_time_picker.h"
#include "windows/controls/usr_combo.h"

#include "windows/support/widget_prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kRefused = QStringLiteral("必须选中数据,不可以写入!");

// Types a text of any script, key by key (keyClicks takes Latin-1 only).
void type(QWidget* widget, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A window with a combo between two line edits, shown and active.
struct Host
{
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    usrCombo* combo = new usrCombo(&window);
    QLineEdit* after = new QLineEdit(&window);

    explicit Host(const QStringList& items = {})
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(combo);
        layout->addWidget(after);
        combo->setDataSource(QString()); // no database: the list is set by hand
        combo->addItems(items);
        combo->setCurrentIndex(-1);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        combo->setFocus();
        QTRY_VERIFY(combo->hasFocus());
    }
};
} // namespace

class TestUsrCombo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void checkText()
    {
        usrCombo combo;
        combo.addItems({QStringLiteral("男"), QStringLiteral("女")});
        QCOMPARE(combo.checkText(), QStringLiteral("男|女|"));
    }

    void checkRule_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("passes");
        const QStringList states{QStringLiteral("正常"), QStringLiteral("使用中")};
        QTest::newRow("whole item") << states << QStringLiteral("使用中") << true;
        QTest::newRow("part of an item") << states << QStringLiteral("常") << true;
        QTest::newRow("across two items") << states << QStringLiteral("常|使") << true;
        QTest::newRow("not in the list") << states << QStringLiteral("其他") << false;
        QTest::newRow("empty passes") << states << QString() << true;
        QTest::newRow("empty list refuses text") << QStringList() << QStringLiteral("正常") << false;
        QTest::newRow("case-sensitive") << QStringList{QStringLiteral("Abc")} << QStringLiteral("abc") << false;
    }
    void checkRule()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, text);
        QFETCH(bool, passes);
        usrCombo combo;
        combo.addItems(items);
        combo.setText(text);
        QCOMPARE(combo.textPasses(), passes);
    }

    // Leaving with a text not in the list: the message, and the focus back in the box with the
    // text as typed. A passing text lets the focus go and raises NoDataOpenForm.
    void leavingRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        QTest::newRow("其他") << QStringLiteral("其他") << true;
        QTest::newRow("常") << QStringLiteral("常") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void leavingRefused()
    {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        PromptScript prompts;
        Host host({QStringLiteral("正常"), QStringLiteral("使用中")});
        int passed = 0;
        connect(host.combo, &usrCombo::NoDataOpenForm, host.combo, [&] { ++passed; });
        type(host.combo, text);
        QTest::keyClick(host.combo, Qt::Key_Tab);
        QTest::qWait(20);
        if (refused) {
            QTRY_COMPARE(prompts.texts(), QStringList{kRefused});
            QCOMPARE(prompts.messages().first().buttons, 64);
            QTRY_VERIFY(host.combo->hasFocus());
            QCOMPARE(passed, 0);
        } else {
            QCOMPARE(prompts.count(), 0);
            QVERIFY(host.after->hasFocus());
            QCOMPARE(passed, 1);
        }
        QCOMPARE(host.combo->Text(), text);
    }

    // Two combos with bad texts: taking the focus back from the second one must not make the
    // second refuse as well.
    void oneRefusalAtATime()
    {
        PromptScript prompts;
        Host host({QStringLiteral("正常")});
        auto* second = new usrCombo(&host.window);
        second->setDataSource(QString());
        host.window.layout()->addWidget(second);
        second->show();
        QWidget::setTabOrder(host.combo, second);
        second->setText(QStringLiteral("坏"));
        type(host.combo, QStringLiteral("其他"));
        QTest::keyClick(host.combo, Qt::Key_Tab);
        QTRY_COMPARE(prompts.count(), 1);
        QTest::qWait(50);
        QCOMPARE(prompts.count(), 1);
        QTRY_VERIFY(host.combo->hasFocus());
    }

    // With the real message box: one box, the focus back in the combo afterwards, and a button
    // whose press took the focus away is not clicked.
    void realMessageBox()
    {
        PromptHandlers previous = setPromptHandlers(PromptHandlers{});
        installWidgetPrompts();
        Host host({QStringLiteral("正常")});
        auto* second = new usrCombo(&host.window);
        second->setDataSource(QString());
        host.window.layout()->addWidget(second);
        second->show();
        second->setText(QStringLiteral("坏"));
        auto* push = new QPushButton(QStringLiteral("保存"), &host.window);
        host.window.layout()->addWidget(push);
        push->show();
        int clicks = 0;
        connect(push, &QPushButton::clicked, push, [&] { ++clicks; });
        QWidget::setTabOrder(host.combo, second);

        QStringList shown;
        QTimer closer;
        closer.setInterval(10);
        connect(&closer, &QTimer::timeout, &closer, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown << box->text();
                box->buttons().first()->click();
            }
        });
        closer.start();

        type(host.combo, QStringLiteral("其他"));
        QTest::keyClick(host.combo, Qt::Key_Tab);
        QTRY_COMPARE(shown, QStringList{kRefused});
        // Without a window manager nothing activates the window again after the box: look at the
        // window's own focus, then activate it as the window manager would.
        QTRY_COMPARE(host.window.focusWidget(), host.combo);
        host.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        QTRY_VERIFY(host.combo->hasFocus());

        shown.clear();
        QTest::mousePress(push, Qt::LeftButton);
        QTest::qWait(300);
        QTest::mouseRelease(push, Qt::LeftButton);
        QTRY_COMPARE(shown, QStringList{kRefused});
        QCOMPARE(clicks, 0);
        QTRY_COMPARE(host.window.focusWidget(), host.combo);
        QVERIFY(!usrCombo::refusalInProgress());
        setPromptHandlers(previous);
    }

    void enterMovesOn()
    {
        PromptScript prompts;
        Host host({QStringLiteral("正常")});
        host.combo->setText(QStringLiteral("正常"));
        QTest::keyClick(host.combo, Qt::Key_Return);
        QTest::qWait(20);
        QVERIFY(host.after->hasFocus());
        QCOMPARE(host.combo->count(), 1); // Enter did not add the text to the list
        QCOMPARE(prompts.count(), 0);
    }

    void heightStaysFixed()
    {
        usrCombo combo;
        QCOMPARE(combo.height(), 20);
        combo.resize(200, 55);
        QCOMPARE(combo.height(), 20);
        QCOMPARE(combo.width(), 200);
    }

    // Refilled from the database on each show: non-empty values only, the text kept.
    void dataShow()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine);
        auto& s = gCurrentDb();
        for (const QVariant& v :
             {QVariant(QStringLiteral("A区")), QVariant(QString()), QVariant(), QVariant(QStringLiteral("B区"))})
            s.ExeSql(
                QStringLiteral("insert into \"车库信息\" (\"车库面积\",\"车库名称\",\"车牌号\") values ('10',?,'')"),
                {v});
        PromptScript prompts;
        QWidget window;
        auto* combo = new usrCombo(&window);
        combo->setDataSource(QStringLiteral("Select \"车库名称\" from \"车库信息\" where \"车牌号\"=? order by \"ID\""),
                             {QString()});
        combo->setText(QStringLiteral("手写"));
        window.show();
        QCOMPARE(combo->checkText(), QStringLiteral("A区|B区|"));
        QCOMPARE(combo->Text(), QStringLiteral("手写"));

        s.ExeSql(QStringLiteral("insert into \"车辆信息\" (\"车牌号码\") values ('X')")); // a place holds a vehicle
        s.ExeSql(QStringLiteral("update \"车库信息\" set \"车牌号\"='X' where \"车库名称\"='A区'"));
        window.hide();
        window.show();
        QCOMPARE(combo->checkText(), QStringLiteral("B区|"));

        s.ExeSql(QStringLiteral("delete from \"车库信息\""));
        window.hide();
        window.show();
        QCOMPARE(combo->count(), 0);
        QCOMPARE(combo->Text(), QStringLiteral("手写"));
        QCOMPARE(prompts.count(), 0);

        combo->setDataSource(QString()); // an empty source leaves the list as it is
        combo->addItem(QStringLiteral("留下"));
        combo->DataShow();
        QCOMPARE(combo->count(), 1);
    }

    // A look-up combo asks for the items containing the typed text, never for every row; the
    // check on leaving and the choice hold for an item that did not make the shown list.
    void lookupAsksForWhatIsTyped()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine);
        auto& s = gCurrentDb();
        {
            WriteTransaction tx(s);
            for (int i = 0; i < 300; ++i)
                s.ExeSql(QStringLiteral("insert into \"车辆信息\" (\"车牌号码\",\"汽车状态\") values (?,?)"),
                         {QStringLiteral("京A%1").arg(10000 + i),
                          i == 299 ? QStringLiteral("维修") : QStringLiteral("正常")});
            tx.commit();
        }
        PromptScript prompts;
        Host host;
        host.combo->setDataSource(QStringLiteral("select \"车牌号码\" from \"车辆信息\" where \"汽车状态\"=?"),
                                  {QStringLiteral("正常")});
        host.combo->setLookup(QStringLiteral("车牌号码"), 50);
        host.combo->DataShow();
        QCOMPARE(host.combo->count(), 50);
        type(host.combo, QStringLiteral("1028"));
        QTRY_COMPARE(host.combo->count(), 10); // 京A10280 .. 京A10289
        QCOMPARE(host.combo->itemText(0), QStringLiteral("京A10280"));
        QCOMPARE(host.combo->Text(), QStringLiteral("1028"));
        QVERIFY(host.combo->textPasses());
        QVERIFY(!host.combo->isChosenText());
        // Beyond the first fifty, and a text of another state or none at all.
        host.combo->setText(QStringLiteral("京A10250"));
        QVERIFY(host.combo->isChosenText());
        QVERIFY(host.combo->textPasses());
        host.combo->setText(QStringLiteral("京A10299"));
        QVERIFY(!host.combo->isChosenText());
        QVERIFY(!host.combo->textPasses());
        host.combo->setText(QStringLiteral("京B"));
        QVERIFY(!host.combo->textPasses());

        // The items arrive while the operator has selected the text (to copy or retype it):
        // the selection stays.
        host.combo->lineEdit()->clear();
        type(host.combo, QStringLiteral("1029"));
        host.combo->lineEdit()->selectAll();
        QTRY_COMPARE(host.combo->count(), 9); // 京A10290 .. 京A10298 (京A10299 is in repair)
        QCOMPARE(host.combo->lineEdit()->selectedText(), QStringLiteral("1029"));
        QCOMPARE(prompts.count(), 0);
    }

    // A query the database refuses is reported, not thrown out of the show.
    void dataShowFailureReported()
    {
        TestDatabase db;
        PromptScript prompts;
        QWidget window;
        auto* combo = new usrCombo(&window);
        combo->setDataSource(QStringLiteral("Select \"车库名称\" from \"无此表\""));
        window.show();
        QCOMPARE(prompts.count(), 1);
        QVERIFY(prompts.last().startsWith(QStringLiteral("下拉列表读取失败")));
    }

    void pickerFormat()
    {
        DateTimePicker picker;
        QCOMPARE(picker.displayFormat(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        QVERIFY(picker.calendarPopup());
        picker.setValue(QDateTime(QDate(2008, 3, 5), QTime(14, 7, 9)));
        QCOMPARE(picker.text(), QStringLiteral("2008-03-05 14:07:09"));
    }
};

QTEST_MAIN(TestUsrCombo)
#include "tst_usr_combo.moc"
