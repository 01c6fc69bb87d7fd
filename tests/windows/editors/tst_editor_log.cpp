// Every add, save and delete of an editor leaves one row in the action log, in the same
// transaction: the record's key, the action and the changed columns as old -> new. Passwords
// never appear, not even hashed; a refused action leaves no row.
#include "data/password.h"
#include "editor_fixture.h"
#include "support/prompt_script.h"
#include "support/test_database.h"

#include <QSysInfo>

namespace {
const QString kInsurer = QStringLiteral("frm保险公司信息Edit");

// "管理员|表名|记录ID|操作|修改内容" of every row, oldest first.
QStringList logLines()
{
    const RecordSet rs = gCurrentDb().OpenRecordset(QStringLiteral(
        "select \"管理员\",\"表名\",\"记录ID\",\"操作\",\"修改内容\" from \"操作日志\" order by \"ID\""));
    QStringList lines;
    for (int r = 0; r < rs.RecordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < rs.fieldCount(); ++c)
            cells << rs.text(r, c);
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

void click(EditorWindow* editor, const char* name)
{
    QTest::mouseClick(button(editor, name), Qt::LeftButton);
}
} // namespace

class TestEditorLog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void init() { gUserName = QStringLiteral("小王"); }
    void cleanup() { gUserName.clear(); }

    void addSaveDelete()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine);
        PromptScript prompts;
        prompts.answer(vbNo);  // no second insurer
        prompts.answer(vbYes); // delete it
        {
            auto editor = openEditorWindow(kInsurer);
            editor->setControlText(QStringLiteral("保险公司"), QStringLiteral(" 平安 "));
            editor->setControlText(QStringLiteral("电话"), QStringLiteral("95511"));
            editor->setControlText(QStringLiteral("联系人"), QStringLiteral("李四"));
            click(editor.get(), "cmdAddNew");
        }
        const QString id = lastId(QStringLiteral("保险公司信息"));
        {
            auto editor = openEditorWindow(kInsurer, condition(id.toLongLong()));
            editor->setControlText(QStringLiteral("电话"), QStringLiteral("95512"));
            click(editor.get(), "cmdSave");
        }
        {
            // Saved unchanged: nothing written, nothing logged.
            auto editor = openEditorWindow(kInsurer, condition(id.toLongLong()));
            click(editor.get(), "cmdSave");
        }
        {
            auto editor = openEditorWindow(kInsurer, condition(id.toLongLong()));
            click(editor.get(), "cmdDelData");
        }
        QCOMPARE(prompts.unusedAnswers(), 0);
        const QString row = QStringLiteral("小王|保险公司信息|%1|").arg(id);
        const QStringList expected{
            row + QStringLiteral("添加|保险公司: \"\" -> \"平安\"; 电话: \"\" -> \"95511\"; 联系人: \"\" -> \"李四\""),
            row + QStringLiteral("保存|电话: \"95511\" -> \"95512\""),
            row + QStringLiteral("删除|保险公司: \"平安\" -> \"\"; 电话: \"95512\" -> \"\"; 联系人: \"李四\" -> \"\""),
        };
        QCOMPARE(logLines(), expected);
        QCOMPARE(cell(QStringLiteral("select \"工作站\" from \"操作日志\" order by \"ID\" limit 1")),
                 QSysInfo::machineHostName());
    }

    // A new administrator and a new password: the log says the password changed, never what it is.
    void passwordsNeverLogged()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine);
        PromptScript prompts;
        prompts.answer(vbNo);
        {
            auto editor = openEditorWindow(QStringLiteral("frm管理员Edit"));
            editor->setControlText(QStringLiteral("名称"), QStringLiteral("小李"));
            editor->setControlText(QStringLiteral("密码"), QStringLiteral("first-secret"));
            click(editor.get(), "cmdAddNew");
        }
        const QString id = lastId(QStringLiteral("管理员信息"));
        {
            auto editor = openEditorWindow(QStringLiteral("frm管理员Edit"), condition(id.toLongLong()));
            editor->setControlText(QStringLiteral("密码"), QStringLiteral("second-secret"));
            click(editor.get(), "cmdSave");
        }
        const QString row = QStringLiteral("小王|管理员信息|%1|").arg(id);
        QCOMPARE(logLines(), (QStringList{row + QStringLiteral("添加|名称: \"\" -> \"小李\"; 密码: (已修改)"),
                                          row + QStringLiteral("保存|密码: (已修改)")}));
        const QString stored = cell(QStringLiteral("select \"密码\" from \"管理员信息\" where \"ID\"=?"), {id});
        QVERIFY(isPasswordHash(stored));
        const QString all = logLines().join(QLatin1Char('\n'));
        for (const QString& secret : {QStringLiteral("secret"), QStringLiteral("$argon2"), stored})
            QVERIFY2(!all.contains(secret), qPrintable(secret));
    }

    // The office's details are logged like any record.
    void officeDetailsLogged()
    {
        TestDatabase db;
        PromptScript prompts;
        prompts.answer(vbNo);
        {
            EditorWindow editor(officeEditor());
            setTag(&editor, QString());
            editor.show();
            QVERIFY(QTest::qWaitForWindowActive(&editor));
            editor.setControlText(QStringLiteral("公司名称"), QStringLiteral("顺风租车"));
            click(&editor, "cmdAddNew");
        }
        QCOMPARE(logLines(), QStringList{QStringLiteral("小王|公司信息|%1|添加|公司名称: \"\" -> \"顺风租车\"")
                                             .arg(lastId(QStringLiteral("公司信息")))});
    }

    // Refused by the program (changed on another workstation since it was opened) or by the
    // database (a member type customers use): no row.
    void refusedLeavesNoRow()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine);
        PromptScript prompts;
        prompts.answer(vbYes); // delete the member type
        const qint64 insurer = insertRow(
            QStringLiteral("insert into \"保险公司信息\" (\"保险公司\",\"电话\",\"联系人\") values (?,?,?)"),
            {QStringLiteral("平安"), QStringLiteral("1"), QStringLiteral("李四")}, QStringLiteral("保险公司信息"));
        const qint64 memberType =
            insertRow(QStringLiteral("insert into \"会员类型信息\" (\"会员类型名称\",\"打折率\") values (?,?)"),
                      {QStringLiteral("金卡"), 0.9}, QStringLiteral("会员类型信息"));
        gCurrentDb().ExeSql(QStringLiteral("insert into \"客户信息\" (\"客户名称\",\"会员类型\") values (?,?)"),
                            {QStringLiteral("张伟"), QStringLiteral("金卡")});
        {
            auto editor = openEditorWindow(kInsurer, condition(insurer));
            db.connect()->ExeSql(QStringLiteral("update \"保险公司信息\" set \"电话\"='2' where \"ID\"=?"), {insurer});
            editor->setControlText(QStringLiteral("联系人"), QStringLiteral("王五"));
            click(editor.get(), "cmdSave");
            QVERIFY2(prompts.last().contains(QStringLiteral("已被修改")), qPrintable(prompts.last()));
        }
        {
            auto editor = openEditorWindow(QStringLiteral("frm会员类型Edit"), condition(memberType));
            click(editor.get(), "cmdDelData");
            QVERIFY2(prompts.last().startsWith(QStringLiteral("删除记录失败")), qPrintable(prompts.last()));
        }
        QCOMPARE(countRows(QStringLiteral("会员类型信息")), 1.0);
        QCOMPARE(logLines(), QStringList());
    }
};

QTEST_MAIN(TestEditorLog)
#include "tst_editor_log.moc"
