// Signing in: the preset texts, the ten chances, and the cases where a name matches badly.
#include "app/login_window.h"
#include "data/database_builder.h"
#include "data/password.h"
#include "data/session.h"
#include "data/settings.h"
#include "data/sign_in.h"
#include "data/sqlite_file_check.h"
#include "support/prompt_script.h"
#include "support/test_database.h"
#include "support/unprivileged_access.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestLogin : public QObject
{
    Q_OBJECT
    QTemporaryDir m_program;

    static QLineEdit* field(LoginWindow& w, const char* name) { return w.findChild<QLineEdit*>(QLatin1String(name)); }
    static void typeIn(LoginWindow& w, const QString& user, const QString& password)
    {
        field(w, "txtUser")->setText(user);
        field(w, "txtPws")->setText(password);
    }
    static void addAdmin(const QString& name, const QString& password)
    {
        gCurrentDb().ExeSql(QStringLiteral("insert into \"管理员信息\" (\"名称\",\"密码\") values (?,?)"),
                            {name, hashPassword(password)});
    }

    // As if the wait after earlier failures had run out.
    static void letTimePass() { gCurrentDb().ExeSql(QStringLiteral("update \"登录失败\" set \"等待到\"=0")); }

private Q_SLOTS:
    void init()
    {
        setAppPathForTests(m_program.path());
        QFile::remove(m_program.path() + QStringLiteral("/UserDefault.ini"));
        gUserName.clear();
    }
    void cleanup() { setCurrentDb(nullptr); }

    void presetTextsAndFocus()
    {
        LoginWindow w;
        QCOMPARE(field(w, "txtUser")->text(), QStringLiteral("admin"));
        QCOMPARE(field(w, "txtPws")->text(), QStringLiteral("kelpo"));
        QCOMPARE(field(w, "txtPws")->echoMode(), QLineEdit::Password);
        QCOMPARE(field(w, "txtPws")->displayText(), QStringLiteral("*****")); // "*" for each of kelpo
        QVERIFY(w.windowTitle().startsWith(QStringLiteral("用户登陆--设计制作")));
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTRY_COMPARE(QApplication::focusWidget(), field(w, "txtPws"));
        QCOMPARE(field(w, "txtPws")->selectedText(), QStringLiteral("kelpo"));
        // Nothing has touched the settings file or the database.
        QVERIFY(!QFile::exists(m_program.path() + QStringLiteral("/UserDefault.ini")));
        QVERIFY(!hasCurrentDb());
    }

    void presetTextsComeFromSettings()
    {
        WriteIni(QStringLiteral("LoginUser"), QStringLiteral("boss"));
        WriteIni(QStringLiteral("LoginPassword"), QString());
        LoginWindow w;
        QCOMPARE(field(w, "txtUser")->text(), QStringLiteral("boss"));
        // Set to empty on purpose: the box starts empty.
        QCOMPARE(field(w, "txtPws")->text(), QString());
    }

    void enterInPasswordSignsIn()
    {
        TestDatabase db;
        PromptScript prompts;
        LoginWindow w;
        QSignalSpy signedIn(&w, &LoginWindow::signedIn);
        w.show();
        QTest::keyClick(field(w, "txtPws"), Qt::Key_Return);
        QCOMPARE(signedIn.count(), 1);
        QCOMPARE(gUserName, QStringLiteral("admin"));
        QCOMPARE(gUserPassword, QStringLiteral("kelpo"));
        QVERIFY(!w.isVisible());
        QCOMPARE(prompts.count(), 0);
    }

    // From the third failure on, the message also says how long to wait.
    void tenChances()
    {
        TestDatabase db;
        PromptScript prompts;
        LoginWindow w;
        typeIn(w, QStringLiteral("admin"), QStringLiteral("wrong"));
        for (int i = 1; i <= 9; ++i) {
            w.cmdOK_Click();
            QString expected = QStringLiteral("您输入的用户或密码不正确,请重新输入!\r\n还有%1机会!").arg(10 - i);
            if (signInWaitSeconds(i) > 0)
                expected += QStringLiteral("\r\n请等%1秒后再试!").arg(signInWaitSeconds(i));
            QCOMPARE(prompts.last(), expected);
            QCOMPARE(prompts.messages().last().buttons, 64);
            letTimePass();
        }
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, w.cmdOK_Click());
        QCOMPARE(
            prompts.last(),
            QStringLiteral("连续10没输入正确的用户名或密码,请重新开启程序运行,若在次无法成功登入,请与管理员联系!"));
        QCOMPARE(gUserName, QString());
    }

    void namesThatMatchBadly_data()
    {
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<bool>("ok");
        QTest::newRow("two rows with one name") << QStringLiteral("twice") << false;
        QTest::newRow("quote in the name") << QStringLiteral("O'Neil") << true;
        QTest::newRow("semicolon in the name") << QStringLiteral("a;b") << true;
        QTest::newRow("trailing blank") << QStringLiteral("O'Neil ") << false;
    }
    void namesThatMatchBadly()
    {
        QFETCH(QString, typedName);
        QFETCH(bool, ok);
        TestDatabase db;
        addAdmin(QStringLiteral("twice"), QStringLiteral("pw"));
        addAdmin(QStringLiteral("twice"), QStringLiteral("pw"));
        addAdmin(QStringLiteral("O'Neil"), QStringLiteral("pw"));
        addAdmin(QStringLiteral("a;b"), QStringLiteral("pw"));
        PromptScript prompts;
        LoginWindow w;
        typeIn(w, typedName, QStringLiteral("pw"));
        w.cmdOK_Click();
        QCOMPARE(gUserName == typedName, ok);
        QCOMPARE(w.tryCount(), ok ? 0 : 1);
    }

    // An attempt during the wait is answered with the time left; it is no try.
    void attemptDuringTheWait()
    {
        TestDatabase db;
        PromptScript prompts;
        LoginWindow w;
        typeIn(w, QStringLiteral("admin"), QStringLiteral("wrong"));
        for (int i = 0; i < 3; ++i)
            w.cmdOK_Click();
        typeIn(w, QStringLiteral("admin"), QStringLiteral("kelpo"));
        w.cmdOK_Click();
        QCOMPARE(prompts.last(), QStringLiteral("登录失败次数太多,请等1秒后再试!"));
        QCOMPARE(w.tryCount(), 3);
        QCOMPARE(gUserName, QString());
        letTimePass();
        w.cmdOK_Click();
        QCOMPARE(gUserName, QStringLiteral("admin"));
        QCOMPARE(w.adminId(), std::optional<qint64>(1));
    }

    // A write-protected database opens for reading, and the operator hears so on signing in.
    void readOnlyDatabaseSaysSoAtSignIn()
    {
        const QString path = m_program.path() + QStringLiteral("/Data.db");
        createDatabase(path, CreateOptions{});
        QVERIFY(setMode(m_program.path(), 0777));
        QVERIFY(setMode(path, 0444));
        PromptScript prompts;
        {
            UnprivilegedAccess nobody;
            LoginWindow w;
            w.cmdOK_Click();
            setCurrentDb(nullptr);
        }
        QCOMPARE(prompts.texts(), QStringList{readOnlyDatabaseNotice(path)});
        QCOMPARE(gUserName, QStringLiteral("admin"));
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
    }

    // Connected to the server as a superuser (the test server's account), the sign-in warns
    // that the workstation could rewrite everything; it still signs in.
    void ownerOrSuperuserIsWarnedOf()
    {
        if (!availableEngines().contains(QStringLiteral("postgres")))
            QSKIP("no PostgreSQL test server (CARRENTAL_TEST_PG)");
        TestDatabase db(QStringLiteral("postgres"));
        PromptScript prompts;
        LoginWindow w;
        w.cmdOK_Click();
        QCOMPARE(gUserName, QStringLiteral("admin"));
        QCOMPARE(prompts.count(), 1);
        QVERIFY2(prompts.last().contains(QStringLiteral("所有者或超级用户")), qPrintable(prompts.last()));
        QCOMPARE(prompts.messages().first().buttons, vbExclamation);
    }

    // A database that cannot be used is reported, and the attempt is no success and no try.
    void brokenDatabaseIsNoSuccess()
    {
        QFile f(m_program.path() + QStringLiteral("/Data.db"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database");
        f.close();
        PromptScript prompts;
        LoginWindow w;
        w.cmdOK_Click();
        QCOMPARE(prompts.count(), 1);
        QVERIFY(prompts.last().contains(QStringLiteral("不是本系统的数据库")));
        QCOMPARE(gUserName, QString());
        QCOMPARE(w.tryCount(), 0);
        QVERIFY(!hasCurrentDb()); // the next press looks again
        f.remove();
    }

    void cancelEndsWithoutTouchingAnything()
    {
        PromptScript prompts;
        LoginWindow w;
        w.show();
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, w.cmdCancel_Click());
        QVERIFY(!hasCurrentDb());
        QVERIFY(!QFile::exists(m_program.path() + QStringLiteral("/UserDefault.ini")));
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
