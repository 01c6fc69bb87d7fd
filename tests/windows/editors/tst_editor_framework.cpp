// The editor window framework over the master-data editors: the window's shape, the modes, the
// checks of each editor, add / save / delete with their questions, refused statements and
// values that must reach the database unchanged.
#include "data/record_condition.h"
#include "editor_fixture.h"
#include "support/prompt_script.h"
#include "support/test_database.h"
#include "windows/controls/usr_combo.h"
#include "windows/editors/register_editors.h"
#include "windows/window_registry.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

namespace {

// The required-field message names the field by its caption.
QString required(const char* caption)
{
    return QStringLiteral("必填项 %1 不允许为空!").arg(QString::fromUtf8(caption));
}
const QString kNumber = QStringLiteral("必须填写数字!");
const QString kContinue = QStringLiteral("新增记录成功,是否继续新增?");

const QStringList kEditors = {QStringLiteral("frm汽车Edit"),       QStringLiteral("frm客户信息Edit"),
                              QStringLiteral("frm管理员Edit"),     QStringLiteral("frm会员类型Edit"),
                              QStringLiteral("frm销售商信息Edit"), QStringLiteral("frm保险公司信息Edit"),
                              QStringLiteral("frm车库信息Edit")};

// "column=text" pairs into the editor's fields.
void fill(EditorWindow& editor, const QStringList& pairs)
{
    for (const QString& pair : pairs) {
        const qsizetype at = pair.indexOf(QLatin1Char('='));
        editor.setControlText(pair.left(at), pair.mid(at + 1));
    }
}

// The lists the data-bound combos of the vehicle and customer editors offer.
void seedLookups()
{
    auto& db = gCurrentDb();
    db.ExeSql(QStringLiteral("insert into \"保险公司信息\" (\"保险公司\",\"电话\",\"联系人\") values (?,?,?)"),
              {QStringLiteral("人保"), QStringLiteral("95518"), QStringLiteral("李")});
    db.ExeSql(QStringLiteral("insert into \"销售商信息\" (\"联系人\",\"联系人电话\",\"销售商\") values (?,?,?)"),
              {QStringLiteral("王"), QStringLiteral("010"), QStringLiteral("运通")});
    db.ExeSql(QStringLiteral("insert into \"车库信息\" (\"车库面积\",\"车库名称\",\"车牌号\") values (?,?,?)"),
              {QStringLiteral("20"), QStringLiteral("A01"), QStringLiteral("")});
    db.ExeSql(QStringLiteral("insert into \"会员类型信息\" (\"会员类型名称\",\"打折率\") values (?,?)"),
              {QStringLiteral("普通会员"), 1});
}

qint64 seedMemberType(const QString& name, const QString& rate)
{
    return insertRow(QStringLiteral("insert into \"会员类型信息\" (\"会员类型名称\",\"打折率\") values (?,?)"),
                     {name, rate}, QStringLiteral("会员类型信息"));
}

const QStringList kVehicleFull = {"保险=人保",       "车位=A01",      "销售商=运通", "车牌号码=京A1", "车辆类型=轿车",
                                  "车辆名称=帕萨特", "汽车状态=正常", "押金=5000",   "日租金=260",    "周末租金=320",
                                  "周租金=1500",     "月租金=5200",   "超时费用=40"};

QStringList vehicleWith(const QStringList& changes)
{
    QStringList out = kVehicleFull;
    for (const QString& c : changes) {
        const QString column = c.left(c.indexOf(QLatin1Char('=')) + 1);
        for (QString& o : out) {
            if (o.startsWith(column))
                o = c;
        }
    }
    return out;
}

} // namespace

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

QTEST_MAIN(TestEditorFramework)
#include "tst_editor_framework.moc"
