// The editor window framework over the master-data editors: the window's shape, the modes, the
// checks of each editor, add / save / delete with their questions, refused statements and
// values that must reach the database unchanged.
#include "editor_framework_fixture.h"

using namespace editor_framework;

class TestEditorFramework : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void recordCondition_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<qint64>("id"); // -1: refused
        QTest::newRow("list window form") << QStringLiteral(" ID=17") << qint64(17);
        QTest::newRow("no leading blank") << QStringLiteral("ID=5") << qint64(5);
        QTest::newRow("blanks around") << QStringLiteral("  ID = 5 ") << qint64(5);
        QTest::newRow("empty") << QString() << qint64(-1);
        QTest::newRow("more SQL") << QStringLiteral(" ID=1 or 1=1") << qint64(-1);
        QTest::newRow("statement after") << QStringLiteral(" ID=1;delete from \"客户信息\"") << qint64(-1);
        QTest::newRow("negative") << QStringLiteral(" ID=-1") << qint64(-1);
        QTest::newRow("not a number") << QStringLiteral(" ID=abc") << qint64(-1);
        QTest::newRow("no digits") << QStringLiteral(" ID=") << qint64(-1);
        QTest::newRow("other column") << QStringLiteral(" 名称='x'") << qint64(-1);
    }
    void recordCondition()
    {
        QFETCH(QString, condition);
        QFETCH(qint64, id);
        const std::optional<qint64> parsed = parseRecordCondition(condition);
        QCOMPARE(parsed.value_or(-1), id);
    }

    void windowShape_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        const char* captions[] = {"车辆信息编辑",   "客户信息编辑",     "管理员信息编辑", "会员类型信息编辑",
                                  "销售商信息编辑", "保险公司信息编辑", "车库信息编辑"};
        for (int i = 0; i < kEditors.size(); ++i)
            QTest::newRow(kEditors[i].toUtf8().constData()) << kEditors[i] << QString::fromUtf8(captions[i]);
    }
    // The four buttons with their access keys in tab order, the note, the caption; delete is
    // hidden only for administrators.
    void windowShape()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        TestDatabase db;
        PromptScript prompts;
        auto editor = openEditorWindow(name);
        QCOMPARE(editor->objectName(), name);
        QCOMPARE(editor->windowTitle(), caption);
        const char* names[] = {"cmdClose", "cmdAddNew", "cmdSave", "cmdDelData"};
        const char* texts[] = {"关闭(&C)", "添加(&A)", "保存(&S)", "删除(&D)"};
        QWidget* previous = nullptr;
        for (int i = 0; i < 4; ++i) {
            QPushButton* b = button(editor.get(), names[i]);
            QVERIFY(b);
            QCOMPARE(b->text(), QString::fromUtf8(texts[i]));
            QVERIFY2(!b->autoDefault() && !b->isDefault(), "Enter in a field must not press a button");
            if (previous) {
                QWidget* next = previous->nextInFocusChain();
                while (next->focusPolicy() == Qt::NoFocus)
                    next = next->nextInFocusChain();
                QCOMPARE(next, b);
            }
            previous = b;
        }
        QCOMPARE(button(editor.get(), "cmdDelData")->isVisible(), name != QStringLiteral("frm管理员Edit"));
        auto* note = editor->findChild<QLabel*>(QStringLiteral("lblNote"));
        QVERIFY(note);
        QCOMPARE(note->text(), QStringLiteral("(*)为必填项"));
        QCOMPARE(prompts.count(), 0);
    }

    // Add mode: save and delete disabled, every field blank, the preset words of the drop-down
    // boxes included.
    void addModeBlank_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("column");
        QTest::newRow("customer sex") << QStringLiteral("frm客户信息Edit") << QStringLiteral("性别");
        QTest::newRow("vehicle status") << QStringLiteral("frm汽车Edit") << QStringLiteral("汽车状态");
    }
    void addModeBlank()
    {
        QFETCH(QString, name);
        QFETCH(QString, column);
        TestDatabase db;
        PromptScript prompts;
        auto editor = openEditorWindow(name);
        QVERIFY(!editor->isEditMode());
        QVERIFY(button(editor.get(), "cmdAddNew")->isEnabled());
        QVERIFY(!button(editor.get(), "cmdSave")->isEnabled());
        QVERIFY(!button(editor.get(), "cmdDelData")->isEnabled());
        QCOMPARE(editor->controlText(column), QString());
        for (const EditorField& f : editor->definition().fields)
            QCOMPARE(editor->controlText(f.column), QString());
        QCOMPARE(prompts.count(), 0);
    }

    // The stored values, trimmed, a null as empty text, the stored words in the drop-down and
    // the data-bound combo even when their lists do not hold them.
    void editModeLoads()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine);
        PromptScript prompts;
        qint64 id = 0;
        // A member type no longer in the list, as an older program left it.
        writeWithoutRules(gCurrentDb(), [&] {
            id = insertRow(QStringLiteral("insert into \"客户信息\" (\"客户名称\",\"性别\",\"年龄\",\"身份证号\","
                                          "\"电话\",\"工作单位\",\"会员类型\") values (?,?,?,?,?,?,?)"),
                           {QStringLiteral("  张三 "), QStringLiteral("不详"), QStringLiteral("35"),
                            QStringLiteral("110"), QStringLiteral("139"), QVariant(), QStringLiteral("旧类型")},
                           QStringLiteral("客户信息"));
        });
        auto editor = openEditorWindow(QStringLiteral("frm客户信息Edit"), condition(id));
        QVERIFY(editor->isEditMode());
        QVERIFY(button(editor.get(), "cmdSave")->isEnabled());
        QVERIFY(button(editor.get(), "cmdDelData")->isEnabled());
        QCOMPARE(editor->controlText(QStringLiteral("客户名称")), QStringLiteral("张三"));
        QCOMPARE(editor->controlText(QStringLiteral("性别")), QStringLiteral("不详"));
        QCOMPARE(editor->controlText(QStringLiteral("工作单位")), QString());
        QCOMPARE(editor->controlText(QStringLiteral("会员类型")), QStringLiteral("旧类型"));

        const qint64 rate = seedMemberType(QStringLiteral("金卡"), QStringLiteral("0.9"));
        auto member = openEditorWindow(QStringLiteral("frm会员类型Edit"), condition(rate));
        QCOMPARE(member->controlText(QStringLiteral("打折率")), QStringLiteral("0.9"));
        // A check tells which columns it took other than loaded, as they were and as they are.
        member->setControlText(QStringLiteral("打折率"), QStringLiteral(" 0.8 "));
        QVERIFY(member->isChkValuse());
        const QList<FieldChange> changed = member->changedFields();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0].column, QStringLiteral("打折率"));
        QCOMPARE(changed[0].before, QStringLiteral("0.9"));
        QCOMPARE(changed[0].after, QStringLiteral("0.8"));
        QCOMPARE(prompts.count(), 0);
    }

    // A condition that finds no row is told; a save then writes nothing and keeps the window.
    // A condition that is no " ID=" key is refused and gives add mode.
    void recordNotFound()
    {
        TestDatabase db;
        PromptScript prompts;
        auto editor = openEditorWindow(QStringLiteral("frm会员类型Edit"), condition(99999));
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("该记录已不存在,可能已被删除!")});
        QVERIFY(editor->isEditMode());
        fill(*editor, {"会员类型名称=金卡", "打折率=0.9"});
        QTest::mouseClick(button(editor.get(), "cmdSave"), Qt::LeftButton);
        QCOMPARE(prompts.last(), QStringLiteral("该记录已不存在,可能已被删除,未能保存!"));
        QVERIFY(editor->isVisible());
        QCOMPARE(countRows(QStringLiteral("会员类型信息")), 0.0);

        prompts.clear();
        auto bad = openEditorWindow(QStringLiteral("frm会员类型Edit"), QStringLiteral(" ID=1 or 1=1"));
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("记录条件无效,无法读取记录!")});
        QVERIFY(!bad->isEditMode());
        QVERIFY(!button(bad.get(), "cmdSave")->isEnabled());
        QVERIFY(!button(bad.get(), "cmdDelData")->isEnabled());
    }

    void checks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("message"); // empty: the check passes
        QTest::addColumn<QString>("focus");

        const QString vehicle = QStringLiteral("frm汽车Edit");
        QTest::newRow("vehicle: insurer first") << vehicle << QStringList() << required("保险") << "usrCombo1";
        QTest::newRow("vehicle: then status") << vehicle << QStringList{"保险=人保"} << required("汽车状态") << "Text6";
        QTest::newRow("vehicle: then plate")
            << vehicle << QStringList{"保险=人保", "汽车状态=正常"} << required("车牌号码") << "Text2";
        QTest::newRow("vehicle: dealer after the numbers")
            << vehicle << vehicleWith({"销售商=", "车位="}) << required("销售商") << "usrCombo2";
        QTest::newRow("vehicle: place last") << vehicle << vehicleWith({"车位="}) << required("车位") << "usrCombo3";
        QTest::newRow("vehicle: deposit") << vehicle << vehicleWith({"押金=5千"}) << kNumber << "Text7";
        QTest::newRow("vehicle: first bad number wins")
            << vehicle << vehicleWith({"日租金=abc", "超时费用=x"}) << kNumber << "Text8";
        QTest::newRow("vehicle: overtime") << vehicle << vehicleWith({"超时费用=4O"}) << kNumber << "Text12";
        // Number characters that make no number are refused here, not by the database.
        QTest::newRow("vehicle: two points") << vehicle << vehicleWith({"押金=1.2.3"}) << kNumber << "Text7";
        QTest::newRow("vehicle: a sign alone") << vehicle << vehicleWith({"日租金=-"}) << kNumber << "Text8";
        QTest::newRow("vehicle: sign and point") << vehicle << vehicleWith({"周租金=+."}) << kNumber << "Text10";
        QTest::newRow("vehicle: signs inside") << vehicle << vehicleWith({"超时费用=1-2+3.4.5"}) << kNumber << "Text12";
        QTest::newRow("vehicle: signed decimal")
            << vehicle << vehicleWith({"押金=-.5", "日租金=+12."}) << QString() << "";
        QTest::newRow("vehicle: description optional") << vehicle << kVehicleFull << QString() << "";

        const QString customer = QStringLiteral("frm客户信息Edit");
        QTest::newRow("customer: member type first") << customer << QStringList() << required("会员类型") << "Text11";
        QTest::newRow("customer: then name")
            << customer << QStringList{"会员类型=普通会员"} << required("客户名称") << "Text2";
        QTest::newRow("customer: then id card")
            << customer << QStringList{"会员类型=普通会员", "客户名称=张三"} << required("身份证号") << "Text5";
        QTest::newRow("customer: then phone")
            << customer << QStringList{"会员类型=普通会员", "客户名称=张三", "身份证号=110"} << required("电话")
            << "Text6";
        QTest::newRow("customer: blanks pass the tag check, age any text")
            << customer << QStringList{"会员类型=普通会员", "客户名称= ", "身份证号= ", "电话= ", "年龄=三十"}
            << QString() << "";

        const QString admin = QStringLiteral("frm管理员Edit");
        QTest::newRow("admin: name") << admin << QStringList() << required("名称") << "Text2";
        QTest::newRow("admin: password") << admin << QStringList{"名称=admin"} << required("密码") << "Text3";
        QTest::newRow("admin: passes") << admin << QStringList{"名称=admin", "密码=x"} << QString() << "";

        const QString member = QStringLiteral("frm会员类型Edit");
        QTest::newRow("member: name") << member << QStringList() << required("会员类型名称") << "Text2";
        QTest::newRow("member: empty rate")
            << member << QStringList{"会员类型名称=金卡"} << required("打折率") << "Text3";
        QTest::newRow("member: rate not a number")
            << member << QStringList{"会员类型名称=金卡", "打折率=九折"} << kNumber << "Text3";
        QTest::newRow("member: negative rate")
            << member << QStringList{"会员类型名称=金卡", "打折率=-0.5"} << QString() << "";

        const QString dealer = QStringLiteral("frm销售商信息Edit");
        QTest::newRow("dealer: contact") << dealer << QStringList() << "必填项 联系人 不能为空!"
                                         << "Text3";
        QTest::newRow("dealer: blanks are empty")
            << dealer << QStringList{"联系人=   ", "联系人电话=010", "销售商=运通"} << "必填项 联系人 不能为空!"
            << "Text3";
        QTest::newRow("dealer: phone") << dealer << QStringList{"联系人=王"} << "必填项 联系人电话 不能为空!"
                                       << "Text4";
        QTest::newRow("dealer: dealer") << dealer << QStringList{"联系人=王", "联系人电话=010"}
                                        << "必填项 销售商 不能为空!"
                                        << "Text5";
        QTest::newRow("dealer: passes") << dealer << QStringList{"联系人=王", "联系人电话=010", "销售商=运通"}
                                        << QString() << "";

        const QString insurer = QStringLiteral("frm保险公司信息Edit");
        QTest::newRow("insurer: company") << insurer << QStringList() << "必填项 保险公司 不能为空!"
                                          << "Text2";
        QTest::newRow("insurer: phone") << insurer << QStringList{"保险公司=人保"} << "必填项 电话 不能为空!"
                                        << "Text3";
        QTest::newRow("insurer: contact")
            << insurer << QStringList{"保险公司=人保", "电话=95518"} << "必填项 联系人 不能为空!"
            << "Text5";

        const QString garage = QStringLiteral("frm车库信息Edit");
        QTest::newRow("garage: area") << garage << QStringList() << "必填项 车库面积 不能为空!"
                                      << "Text2";
        QTest::newRow("garage: name") << garage << QStringList{"车库面积=20"} << "必填项 车库名称 不能为空!"
                                      << "Text3";
        QTest::newRow("garage: area any text")
            << garage << QStringList{"车库面积=大", "车库名称=A01"} << QString() << "";
    }
    // isChkValuse: the required fields in the window's order, then its own checks; one message,
    // the focus on the field. A passing check keeps the trimmed texts.
    void checks()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, fields);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDatabase db;
        seedLookups();
        PromptScript prompts;
        auto editor = openEditorWindow(name);
        fill(*editor, fields);
        const bool passed = editor->isChkValuse();
        QCOMPARE(passed, message.isEmpty());
        if (message.isEmpty()) {
            QCOMPARE(prompts.count(), 0);
            for (const EditorField& f : editor->definition().fields)
                QCOMPARE(editor->value(f.column), editor->controlText(f.column).trimmed());
        } else {
            QCOMPARE(prompts.texts(), QStringList{message});
            QCOMPARE(prompts.messages().first().buttons, 64);
            QCOMPARE(QApplication::focusWidget(), editor->control(focus));
        }
        QCOMPARE(countRows(QStringLiteral("车辆信息")), 0.0);
    }
};

QTEST_MAIN(TestEditorFramework)
#include "tst_editor_framework.moc"
