// The office's details, on every engine: one row that "系统设置(&F)" → "公司信息设置" adds when
// the office has none and edits from then on, and that the papers read.
#include "app/main_window.h"
#include "data/office_table.h"
#include "data/session.h"
#include "support/prompt_script.h"
#include "support/test_database.h"
#include "windows/editors/editor_window.h"
#include "windows/editors/register_editors.h"
#include "windows/support/window_utils.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Runs the step on the modal editor the menu item opens.
void onEditor(std::function<void(EditorWindow*)> step)
{
    QTimer::singleShot(0, qApp, [step] {
        auto* editor = qobject_cast<EditorWindow*>(QApplication::activeModalWidget());
        if (!editor)
            qFatal("no editor came up");
        step(editor);
        if (editor->isVisible())
            editor->reject();
    });
}

int officeRows()
{
    return gCurrentDb().OpenRecordset(QStringLiteral("select \"ID\" from \"公司信息\"")).RecordCount();
}

} // namespace

class TestOfficeEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void initTestCase() { registerMasterEditors(); }

    void addedOnceThenEdited()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine);
        PromptScript prompts;
        prompts.answer(vbNo); // no second office
        MainWindow main;
        QAction* item = main.findChild<QAction*>(QStringLiteral("mnuOfficeEdit"));
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("公司信息设置"));

        bool seen = false;
        onEditor([&](EditorWindow* e) {
            seen = true;
            QCOMPARE(e->objectName(), QStringLiteral("frm公司信息Edit"));
            QVERIFY(!e->isEditMode());
            QVERIFY(!e->findChild<QPushButton*>(QStringLiteral("cmdDelData"))->isVisible());
            e->setControlText(office::name, QStringLiteral(" 顺达汽车租赁 "));
            e->setControlText(office::phone, QStringLiteral("0571-88216650"));
            e->setControlText(office::terms, QStringLiteral("第一条\n第二条"));
            e->findChild<QPushButton*>(QStringLiteral("cmdAddNew"))->click();
        });
        item->trigger();
        QVERIFY(seen);
        QCOMPARE(officeRows(), 1);

        seen = false;
        onEditor([&](EditorWindow* e) {
            seen = true;
            QVERIFY(e->isEditMode());
            QCOMPARE(e->controlText(office::name), QStringLiteral("顺达汽车租赁"));
            e->setControlText(office::address, QStringLiteral("杭州市文三路 318 号"));
            e->findChild<QPushButton*>(QStringLiteral("cmdSave"))->click();
        });
        item->trigger();
        QVERIFY(seen);
        QCOMPARE(officeRows(), 1);
        const OfficeDetails d = readOfficeDetails(gCurrentDb());
        QCOMPARE(d.name, QStringLiteral("顺达汽车租赁"));
        QCOMPARE(d.address, QStringLiteral("杭州市文三路 318 号"));
        QCOMPARE(d.phone, QStringLiteral("0571-88216650"));
        QCOMPARE(d.terms, QStringLiteral("第一条\n第二条"));
    }
};

QTEST_MAIN(TestOfficeEditor)
#include "tst_office_editor.moc"
