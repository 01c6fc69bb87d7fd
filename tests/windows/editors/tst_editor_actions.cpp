// The editor window framework's actions over the master-data editors: add / save / delete with
// their questions, refused numbers, values that must reach the database unchanged, closing,
// and editors opened by name.
#include "editor_framework_fixture.h"

using namespace editor_framework;

class TestEditorActions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    // Yes blanks the fields and keeps the window in its mode; No closes it. In edit mode the
    // add is a copy, and a later save still updates the loaded record.
    void addThenContinue()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine);
        PromptScript prompts;
        const QString table = QStringLiteral("会员类型信息");
        {
            auto editor = openEditorWindow(QStringLiteral("frm会员类型Edit"));
            fill(*editor, {"会员类型名称=金卡", "打折率=0.9"});
            prompts.answer(vbYes);
            QTest::mouseClick(button(editor.get(), "cmdAddNew"), Qt::LeftButton);
            QCOMPARE(prompts.texts(), QStringList{kContinue});
            QCOMPARE(prompts.messages().first().buttons, 36);
            QVERIFY(editor->isVisible());
            QVERIFY(!editor->isEditMode());
            QVERIFY(!button(editor.get(), "cmdSave")->isEnabled());
            QCOMPARE(editor->controlText(QStringLiteral("会员类型名称")), QString());
            QCOMPARE(
                countRows(table, QStringLiteral("\"会员类型名称\"=? and \"打折率\"=0.9"), {QStringLiteral("金卡")}),
                1.0);

            fill(*editor, {"会员类型名称=银卡", "打折率=0.95"});
            prompts.answer(vbNo);
            QTest::mouseClick(button(editor.get(), "cmdAddNew"), Qt::LeftButton);
            QVERIFY(!editor->isVisible());
            QCOMPARE(countRows(table), 2.0);
        }

        const qint64 id = seedMemberType(QStringLiteral("普通"), QStringLiteral("1"));
        prompts.clear();
        auto editor = openEditorWindow(QStringLiteral("frm会员类型Edit"), condition(id));
        prompts.answer(vbYes);
        QTest::mouseClick(button(editor.get(), "cmdAddNew"), Qt::LeftButton);
        QCOMPARE(prompts.texts(), QStringList{kContinue});
        QCOMPARE(countRows(table, QStringLiteral("\"会员类型名称\"=?"), {QStringLiteral("普通")}), 2.0);
        QVERIFY(editor->isEditMode());
        QVERIFY(button(editor.get(), "cmdSave")->isEnabled());
        QCOMPARE(tagOf(editor.get()), condition(id));
        fill(*editor, {"会员类型名称=白金", "打折率=0.7"});
        QTest::mouseClick(button(editor.get(), "cmdSave"), Qt::LeftButton);
        QVERIFY(!editor->isVisible());
        QCOMPARE(prompts.count(), 1); // a save asks nothing
        QCOMPARE(cell(QStringLiteral("select \"会员类型名称\" from \"会员类型信息\" where \"ID\"=?"), {id}),
                 QStringLiteral("白金"));
        QCOMPARE(countRows(table), 4.0);
    }

    // Add mode: the delete button is disabled, and the action itself still asks first and then
    // refuses.
    void deleteRefusedInAddMode()
    {
        TestDatabase db;
        PromptScript prompts;
        seedMemberType(QStringLiteral("金卡"), QStringLiteral("0.9"));
        auto editor = openEditorWindow(QStringLiteral("frm会员类型Edit"));
        QVERIFY(!button(editor.get(), "cmdDelData")->isEnabled());
        QTest::keyClick(editor.get(), Qt::Key_D, Qt::AltModifier);
        QTest::qWait(200); // an access key presses its button after a short delay
        QCOMPARE(prompts.count(), 0);
        prompts.answer(vbYes);
        editor->deleteRecord();
        QCOMPARE(prompts.texts(),
                 (QStringList{QStringLiteral("是否删除该记录?"), QStringLiteral("新增模式,无法删除指定记录!")}));
        QCOMPARE(prompts.messages().at(0).buttons, 36);
        QCOMPARE(prompts.messages().at(1).buttons, 64);
        QVERIFY(editor->isVisible());
        QCOMPARE(countRows(QStringLiteral("会员类型信息")), 1.0);
    }

    void deleteInEditMode_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << vbYes;
        QTest::newRow("no") << vbNo;
    }
    void deleteInEditMode()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(int, answer);
        TestDatabase db(engine);
        PromptScript prompts;
        const qint64 keep = seedMemberType(QStringLiteral("普通"), QStringLiteral("1"));
        const qint64 id = seedMemberType(QStringLiteral("金卡"), QStringLiteral("0.9"));
        auto editor = openEditorWindow(QStringLiteral("frm会员类型Edit"), condition(id));
        prompts.answer(answer);
        QTest::keyClick(editor.get(), Qt::Key_D, Qt::AltModifier);
        QTRY_COMPARE(prompts.texts(), QStringList{QStringLiteral("是否删除该记录?")});
        QCOMPARE(editor->isVisible(), answer == vbNo);
        QCOMPARE(countRows(QStringLiteral("会员类型信息"), QStringLiteral("\"ID\"=?"), {id}),
                 answer == vbNo ? 1.0 : 0.0);
        QCOMPARE(countRows(QStringLiteral("会员类型信息"), QStringLiteral("\"ID\"=?"), {keep}), 1.0);
    }

    void refusedNumber_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<bool>("editMode");
        QTest::newRow("add 1.2.3") << QStringLiteral("1.2.3") << false;
        QTest::newRow("add -") << QStringLiteral("-") << false;
        QTest::newRow("save 1.2.3") << QStringLiteral("1.2.3") << true;
        QTest::newRow("save +.") << QStringLiteral("+.") << true;
    }
    // Number characters that make no number: refused before the database sees them, with the
    // settlement's words and the focus on the field; the window stays open with the input and
    // nothing is written.
    void refusedNumber()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, rate);
        QFETCH(bool, editMode);
        TestDatabase db(engine);
        PromptScript prompts;
        const qint64 id = seedMemberType(QStringLiteral("普通"), QStringLiteral("1"));
        auto editor = openEditorWindow(QStringLiteral("frm会员类型Edit"), editMode ? condition(id) : QString());
        fill(*editor, {"会员类型名称=金卡", "打折率=" + rate});
        QTest::mouseClick(button(editor.get(), editMode ? "cmdSave" : "cmdAddNew"), Qt::LeftButton);
        QCOMPARE(prompts.texts(), QStringList{kNumber});
        QCOMPARE(QApplication::focusWidget(), editor->findChild<QWidget*>(QStringLiteral("Text3")));
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->controlText(QStringLiteral("打折率")), rate);
        QCOMPARE(countRows(QStringLiteral("会员类型信息")), 1.0);
        QCOMPARE(cell(QStringLiteral("select \"会员类型名称\" from \"会员类型信息\"")), QStringLiteral("普通"));
        QVERIFY(!gCurrentDb().inTransaction());

        // The window is still usable: a good number is then stored.
        prompts.answer(vbNo);
        fill(*editor, {"打折率=0.85"});
        QTest::mouseClick(button(editor.get(), editMode ? "cmdSave" : "cmdAddNew"), Qt::LeftButton);
        QVERIFY(!editor->isVisible());
        QCOMPARE(countRows(QStringLiteral("会员类型信息"), QStringLiteral("\"打折率\"=0.85")), 1.0);
    }

    // Quotes and semicolons are stored as typed; values trimmed; empty fields as '' (not null).
    void valuesBoundIntact()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine);
        seedLookups();
        PromptScript prompts;
        prompts.answer(vbNo);
        auto editor = openEditorWindow(QStringLiteral("frm客户信息Edit"));
        const QString name = QStringLiteral("O'Brien; drop table \"客户信息\"; --");
        fill(*editor,
             {"客户名称=" + name, "身份证号=  11'0  ", "电话=139", "地址=it''s \"here\"", "会员类型=普通会员"});
        QTest::mouseClick(button(editor.get(), "cmdAddNew"), Qt::LeftButton);
        QCOMPARE(prompts.texts(), QStringList{kContinue});
        const QString id = lastId(QStringLiteral("客户信息"));
        const auto column = [&](const char* c) {
            return cell(QStringLiteral("select \"%1\" from \"客户信息\" where \"ID\"=?").arg(QString::fromUtf8(c)),
                        {id});
        };
        QCOMPARE(column("客户名称"), name);
        QCOMPARE(column("身份证号"), QStringLiteral("11'0"));
        QCOMPARE(column("地址"), QStringLiteral("it''s \"here\""));
        QCOMPARE(column("性别"), QString());
        QCOMPARE(column("工作单位"), QString());
        QCOMPARE(countRows(QStringLiteral("客户信息"), QStringLiteral("\"EMAIL\" is null or \"性别\" is null")), 0.0);

        // Read back into the editor unchanged.
        auto again = openEditorWindow(QStringLiteral("frm客户信息Edit"), condition(id.toLongLong()));
        QCOMPARE(again->controlText(QStringLiteral("客户名称")), name);
    }

    // The plate of a garage place is hidden; a save writes back the loaded plate, and any add,
    // a copy made in edit mode too, makes a free place.
    void garageHiddenPlate()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine);
        PromptScript prompts;
        gCurrentDb().ExeSql(QStringLiteral("insert into \"车辆信息\" (\"车牌号码\") values ('京A1')"));
        const qint64 id =
            insertRow(QStringLiteral(
                          "insert into \"车库信息\" (\"车库面积\",\"车库名称\",\"车牌号\") values ('20','B01','京A1')"),
                      {}, QStringLiteral("车库信息"));
        auto editor = openEditorWindow(QStringLiteral("frm车库信息Edit"), condition(id));
        QVERIFY(editor->control(QStringLiteral("Text4"))->isHidden());
        QCOMPARE(editor->controlText(QStringLiteral("车牌号")), QStringLiteral("京A1"));
        fill(*editor, {"车库名称=B02"});
        prompts.answer(vbNo);
        QTest::mouseClick(button(editor.get(), "cmdAddNew"), Qt::LeftButton);
        QCOMPARE(cell(QStringLiteral("select \"车牌号\" from \"车库信息\" where \"车库名称\"='B02'")), QString());

        auto again = openEditorWindow(QStringLiteral("frm车库信息Edit"), condition(id));
        fill(*again, {"车库面积=30"});
        QTest::mouseClick(button(again.get(), "cmdSave"), Qt::LeftButton);
        QCOMPARE(cell(QStringLiteral("select \"车牌号\" from \"车库信息\" where \"ID\"=?"), {id}),
                 QStringLiteral("京A1"));
        QCOMPARE(cell(QStringLiteral("select \"车库面积\" from \"车库信息\" where \"ID\"=?"), {id}),
                 QStringLiteral("30"));
        QCOMPARE(prompts.texts(), QStringList{kContinue});
    }

    // Esc and the close button close at once: nothing asked, nothing written.
    void closeWithoutSaving_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Esc") << true;
        QTest::newRow("cmdClose") << false;
    }
    void closeWithoutSaving()
    {
        QFETCH(bool, escape);
        TestDatabase db;
        PromptScript prompts;
        const qint64 id = seedMemberType(QStringLiteral("普通"), QStringLiteral("1"));
        auto editor = openEditorWindow(QStringLiteral("frm会员类型Edit"), condition(id));
        fill(*editor, {"会员类型名称=改了"});
        if (escape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(button(editor.get(), "cmdClose"), Qt::LeftButton);
        QVERIFY(!editor->isVisible());
        QCOMPARE(editor->result(), int(QDialog::Rejected));
        QCOMPARE(prompts.count(), 0);
        QCOMPARE(cell(QStringLiteral("select \"会员类型名称\" from \"会员类型信息\"")), QStringLiteral("普通"));
    }

    // Enter in a field does not press a button (the first one would close the window).
    void enterInAFieldDoesNothing()
    {
        TestDatabase db;
        PromptScript prompts;
        auto editor = openEditorWindow(QStringLiteral("frm会员类型Edit"));
        fill(*editor, {"会员类型名称=金卡"});
        QTest::keyClick(editor->control(QStringLiteral("Text2")), Qt::Key_Return);
        QVERIFY(editor->isVisible());
        QCOMPARE(countRows(QStringLiteral("会员类型信息")), 0.0);
    }

    void openedByName_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString& name : kEditors)
            QTest::newRow(name.toUtf8().constData()) << name;
    }
    // Each registered editor opens modally: in add mode with its own caption (a menu item), in
    // edit mode on a row with the list window's caption.
    void openedByName()
    {
        QFETCH(QString, name);
        TestDatabase db(QStringLiteral("sqlite"), true);
        PromptScript prompts;
        registerMasterEditors();
        QVERIFY(hasEditor(name));
        const EditorDefinition d = makeEditor(name)->definition();
        const QString id = cell(QStringLiteral("select min(\"ID\") from \"%1\"").arg(d.table));
        const QString firstColumn = d.fields.first().column;
        const QString stored =
            cell(QStringLiteral("select \"%1\" from \"%2\" where \"ID\"=?").arg(firstColumn, d.table), {id});

        struct Seen
        {
            QString title;
            bool editMode = false;
            bool saveEnabled = false;
            QString first;
        } seen;
        const auto inspect = [&] {
            auto* timer = new QTimer;
            timer->setInterval(5);
            QObject::connect(timer, &QTimer::timeout, timer, [&, timer] {
                auto* w = qobject_cast<EditorWindow*>(QApplication::activeModalWidget());
                if (!w)
                    return;
                seen = {w->windowTitle(), w->isEditMode(), button(w, "cmdSave")->isEnabled(),
                        w->controlText(firstColumn)};
                w->reject();
                timer->deleteLater();
            });
            timer->start();
        };

        inspect();
        QVERIFY(openEditor(name, nullptr));
        QCOMPARE(seen.title, d.caption);
        QVERIFY(!seen.editMode);
        QVERIFY(!seen.saveEnabled);
        QCOMPARE(seen.first, QString());

        inspect();
        const QString caption = QStringLiteral("当前编辑记录  ID=") + id;
        QVERIFY(openEditor(name, nullptr, QStringLiteral(" ID=") + id, caption));
        QCOMPARE(seen.title, caption);
        QVERIFY(seen.editMode);
        QVERIFY(seen.saveEnabled);
        QCOMPARE(seen.first, stored.trimmed());
        QCOMPARE(prompts.count(), 0);
    }
};

QTEST_MAIN(TestEditorActions)
#include "tst_editor_actions.moc"
