// The administrator editor: passwords stored as Argon2id hashes, never shown as typed, the
// stored hash kept unless a new password is typed; no way to delete an administrator.
#include "data/password.h"
#include "data/server_sign_in.h"
#include "editor_fixture.h"
#include "support/prompt_script.h"
#include "support/server_office.h"
#include "support/test_database.h"
#include "windows/editors/linked_fields.h"

#include <QLineEdit>

namespace {
const QString kAdmin = QStringLiteral("frm管理员Edit");

qint64 addAdministrator(const QString& name, const QString& stored)
{
    return insertRow(QStringLiteral("insert into \"管理员信息\" (\"名称\",\"密码\") values (?,?)"), {name, stored},
                     QStringLiteral("管理员信息"));
}

void setRole(EditorWindow* editor, const QString& role)
{
    editor->linkedGroup(QStringLiteral("操作员权限"))->fields().setText(QStringLiteral("角色"), role);
}

QString roleShown(EditorWindow* editor)
{
    return editor->linkedGroup(QStringLiteral("操作员权限"))->fields().trimmedText(QStringLiteral("角色"));
}

QString storedPassword(qint64 id)
{
    return cell(QStringLiteral("select \"密码\" from \"管理员信息\" where \"ID\"=?"), {id});
}
} // namespace

class TestAdministratorEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    // Stored trimmed and hashed; the field masks what is typed.
    void newAdministratorHashed()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine);
        PromptScript prompts;
        prompts.answer(vbNo);
        auto editor = openEditorWindow(kAdmin);
        auto* box = qobject_cast<QLineEdit*>(editor->control(QStringLiteral("Text3")));
        QCOMPARE(box->echoMode(), QLineEdit::Password);
        editor->setControlText(QStringLiteral("名称"), QStringLiteral(" 小王 "));
        editor->setControlText(QStringLiteral("密码"), QStringLiteral("  s3cret  "));
        QCOMPARE(box->displayText(), QString(10, QLatin1Char('*')));
        QTest::mouseClick(button(editor.get(), "cmdAddNew"), Qt::LeftButton);
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("新增记录成功,是否继续新增?")});
        const qint64 id = lastId(QStringLiteral("管理员信息")).toLongLong();
        QCOMPARE(cell(QStringLiteral("select \"名称\" from \"管理员信息\" where \"ID\"=?"), {id}),
                 QStringLiteral("小王"));
        const QString stored = storedPassword(id);
        QVERIFY(isPasswordHash(stored));
        QVERIFY(verifyPassword(stored, QStringLiteral("s3cret")));
        QVERIFY(!stored.contains(QStringLiteral("s3cret")));
    }

    void editKeepsOrReplacesHash_data()
    {
        QTest::addColumn<QString>("stored");    // what the table holds; "hash": a hash of "old"
        QTest::addColumn<QString>("typed");     // empty: the field is left as loaded
        QTest::addColumn<QString>("verifies");  // the password the stored value then accepts
        QTest::addColumn<bool>("sameAsBefore"); // the stored value is untouched
        QTest::newRow("untouched") << "hash" << QString() << "old" << true;
        QTest::newRow("new password") << "hash"
                                      << " new1 "
                                      << "new1" << false;
        // A password typed into the table by hand is hashed on the next save.
        QTest::newRow("clear text stored") << "plain" << QString() << "plain" << false;
    }
    void editKeepsOrReplacesHash()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, verifies);
        QFETCH(bool, sameAsBefore);
        TestDatabase db(engine);
        PromptScript prompts;
        const QString before = stored == QStringLiteral("hash") ? hashPassword(QStringLiteral("old")) : stored;
        const qint64 id = addAdministrator(QStringLiteral("老李"), before);
        auto editor = openEditorWindow(kAdmin, condition(id));
        QCOMPARE(editor->controlText(QStringLiteral("密码")), before);
        if (!typed.isEmpty())
            editor->setControlText(QStringLiteral("密码"), typed);
        QTest::mouseClick(button(editor.get(), "cmdSave"), Qt::LeftButton);
        QCOMPARE(prompts.count(), 0);
        QVERIFY(!editor->isVisible());
        const QString after = storedPassword(id);
        QCOMPARE(after == before, sameAsBefore);
        QVERIFY(isPasswordHash(after));
        QVERIFY(verifyPassword(after, verifies));
    }

    // Entering the field with the stored hash selects it, so typing replaces it.
    void typingReplacesHash()
    {
        TestDatabase db;
        PromptScript prompts;
        const qint64 id = addAdministrator(QStringLiteral("老李"), hashPassword(QStringLiteral("old")));
        auto editor = openEditorWindow(kAdmin, condition(id));
        auto* box = qobject_cast<QLineEdit*>(editor->control(QStringLiteral("Text3")));
        box->setFocus(Qt::MouseFocusReason);
        QTest::qWait(20);
        QTest::keyClicks(box, "pw2");
        QCOMPARE(box->text(), QStringLiteral("pw2"));
    }

    // The operator's role is set in the editor; a new one starts as 店员.
    void roleSetInTheEditor_data()
    {
        QTest::addColumn<QString>("chosen"); // empty: left as offered
        QTest::addColumn<QString>("stored");
        QTest::newRow("left as offered") << QString() << "店员";
        QTest::newRow("店长") << "店长"
                              << "店长";
    }
    void roleSetInTheEditor()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, chosen);
        QFETCH(QString, stored);
        TestDatabase db(engine);
        PromptScript prompts;
        prompts.answer(vbNo);
        auto editor = openEditorWindow(kAdmin);
        editor->setControlText(QStringLiteral("名称"), QStringLiteral("小王"));
        editor->setControlText(QStringLiteral("密码"), QStringLiteral("s3cret"));
        if (!chosen.isEmpty())
            setRole(editor.get(), chosen);
        QTest::mouseClick(button(editor.get(), "cmdAddNew"), Qt::LeftButton);
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("新增记录成功,是否继续新增?")});
        const qint64 id = lastId(QStringLiteral("管理员信息")).toLongLong();
        const QString role = QStringLiteral("select \"角色\" from \"操作员权限\" where \"管理员ID\"=?");
        QCOMPARE(cell(role, {id}), stored);
        // Made a 老板 later, in edit mode.
        auto again = openEditorWindow(kAdmin, condition(id));
        QCOMPARE(roleShown(again.get()), stored);
        setRole(again.get(), QStringLiteral("老板"));
        QTest::mouseClick(button(again.get(), "cmdSave"), Qt::LeftButton);
        QCOMPARE(cell(role, {id}), QStringLiteral("老板"));
    }

    // On a server that checks the passwords, a 老板 adds an operator with his password and role:
    // 密码 holds nothing, and the operator signs in with it as that role; a later save that
    // leaves the field alone keeps it.
    void serverKeepsThePassword()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("postgres"))
            QSKIP("a server's passwords only");
        ServerOffice office;
        office.addOperator(QStringLiteral("老板娘"), QStringLiteral("老板"), QStringLiteral("boss-pw"));
        std::unique_ptr<clsCurrentDb> session;
        QCOMPARE(office.signIn(QStringLiteral("老板娘"), QStringLiteral("boss-pw"), &session).outcome,
                 SignInResult::Outcome::Accepted);
        setCurrentDb(std::move(session));
        PromptScript prompts;
        prompts.answer(vbNo);
        auto editor = openEditorWindow(kAdmin);
        editor->setControlText(QStringLiteral("名称"), QStringLiteral("小王"));
        editor->setControlText(QStringLiteral("密码"), QStringLiteral("s3cret"));
        setRole(editor.get(), QStringLiteral("店长"));
        QTest::mouseClick(button(editor.get(), "cmdAddNew"), Qt::LeftButton);
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("新增记录成功,是否继续新增?")});
        const qint64 id = lastId(QStringLiteral("管理员信息")).toLongLong();
        QCOMPARE(storedPassword(id), QStringLiteral("<null>"));
        auto again = openEditorWindow(kAdmin, condition(id));
        setRole(again.get(), QStringLiteral("老板"));
        QTest::mouseClick(button(again.get(), "cmdSave"), Qt::LeftButton);
        QVERIFY(!again->isVisible());
        QCOMPARE(office.signIn(QStringLiteral("小王"), QStringLiteral("s3cret"), &session).outcome,
                 SignInResult::Outcome::Accepted);
        QCOMPARE(signedInServerRole(), QStringLiteral("老板"));
        setCurrentDb(nullptr);
        forgetOperatorLogin();
    }

    // The delete button is hidden: neither a click nor its access key reaches it.
    void cannotDelete()
    {
        TestDatabase db;
        PromptScript prompts;
        const qint64 id = addAdministrator(QStringLiteral("老李"), hashPassword(QStringLiteral("old")));
        auto editor = openEditorWindow(kAdmin, condition(id));
        QVERIFY(!button(editor.get(), "cmdDelData")->isVisible());
        QTest::keyClick(editor.get(), Qt::Key_D, Qt::AltModifier);
        QTest::qWait(200); // an access key presses its button after a short delay
        QCOMPARE(prompts.count(), 0);
        QVERIFY(editor->isVisible());
        QCOMPARE(countRows(QStringLiteral("管理员信息"), QStringLiteral("\"ID\"=?"), {id}), 1.0);
    }
};

QTEST_MAIN(TestAdministratorEditor)
#include "tst_administrator_editor.moc"
