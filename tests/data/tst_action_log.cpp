// The action log itself: how a change is written down, the sign-in's rows, and the database
// keeping every row as it was written, on both engines.
#include "data/action_log.h"
#include "data/password.h"
#include "data/session.h"
#include "data/sign_in.h"
#include "support/test_database.h"

#include <QTest>

namespace {
QStringList logLines(clsCurrentDb& db)
{
    const RecordSet rs = db.OpenRecordset(QStringLiteral(
        "select \"管理员\",\"表名\",\"记录ID\",\"操作\",\"修改内容\" from \"操作日志\" order by \"ID\""));
    QStringList lines;
    for (int r = 0; r < rs.RecordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < rs.fieldCount(); ++c)
            cells << (rs.isNull(r, c) ? QStringLiteral("<null>") : rs.text(r, c));
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}
} // namespace

class TestActionLog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void cleanup() { setCurrentDb(nullptr); }

    void describingChanges_data()
    {
        QTest::addColumn<QStringList>("before"); // column=text pairs; empty: no record
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("described");
        QTest::newRow("one column changed")
            << QStringList{"名称=甲", "电话=1"} << QStringList{"名称=乙", "电话=1"} << "名称: \"甲\" -> \"乙\"";
        QTest::newRow("added: the filled columns")
            << QStringList{} << QStringList{"名称=甲", "电话="} << "名称: \"\" -> \"甲\"";
        QTest::newRow("deleted") << QStringList{"名称=甲", "电话=1"} << QStringList{}
                                 << "名称: \"甲\" -> \"\"; 电话: \"1\" -> \"\"";
        QTest::newRow("nothing changed") << QStringList{"名称=甲"} << QStringList{"名称=甲"} << "";
        QTest::newRow("quotes and line breaks stay on one line")
            << QStringList{"备注=a"} << QStringList{"备注=说\"好\"\n第二行\\"}
            << "备注: \"a\" -> \"说\\\"好\\\"\\n第二行\\\\\"";
        QTest::newRow("a password only changed") << QStringList{"名称=甲", "密码=$argon2id$old"}
                                                 << QStringList{"名称=甲", "密码=$argon2id$new"} << "密码: (已修改)";
        QTest::newRow("a new administrator's password")
            << QStringList{} << QStringList{"名称=甲", "密码=$argon2id$x"} << "名称: \"\" -> \"甲\"; 密码: (已修改)";
    }
    void describingChanges()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QString, described);
        const auto row = [](const QStringList& pairs) {
            RowTexts r;
            for (const QString& p : pairs)
                r.emplace_back(p.section(QLatin1Char('='), 0, 0), p.section(QLatin1Char('='), 1));
            return r;
        };
        QCOMPARE(describeChanges(row(before), row(after)), described);
    }

    // Accepted and refused sign-ins each leave a row, known and unknown names alike; a typed
    // password never reaches the log.
    void signInRows()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const QString adminId = t.text(QStringLiteral("select \"ID\" from \"管理员信息\" where \"名称\"='admin'"));
        QCOMPARE(attemptSignIn(db, QStringLiteral("admin"), QStringLiteral("wrong-pw")).outcome,
                 SignInResult::Outcome::Refused);
        QCOMPARE(attemptSignIn(db, QStringLiteral("nobody"), QStringLiteral("kelpo")).outcome,
                 SignInResult::Outcome::Refused);
        QCOMPARE(attemptSignIn(db, QStringLiteral("admin"), QStringLiteral("kelpo")).outcome,
                 SignInResult::Outcome::Accepted);
        const QStringList expected{
            QStringLiteral("admin|管理员信息|%1|登录失败|").arg(adminId),
            unknownSignInName(QStringLiteral("nobody")) + QStringLiteral("|管理员信息|<null>|登录失败|"),
            QStringLiteral("admin|管理员信息|%1|登录成功|").arg(adminId),
        };
        QCOMPARE(logLines(db), expected);
        QCOMPARE(t.scalar(QStringLiteral("select count(*) from \"操作日志\" where \"修改内容\" like '%wrong-pw%' or "
                                         "\"修改内容\" like '%kelpo%'")),
                 0.0);
    }

    // Nobody changes or removes a row, not even with a statement typed by hand; adding works.
    void rowsCannotBeChanged_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("update") << "update \"操作日志\" set \"管理员\"='x'";
        QTest::newRow("delete") << "delete from \"操作日志\"";
        QTest::newRow("truncate") << "truncate \"操作日志\"";
    }
    void rowsCannotBeChanged()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, statement);
        if (statement.startsWith(QLatin1String("truncate")) && engine != QLatin1String("postgres"))
            QSKIP("SQLite has no TRUNCATE");
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        writeActionLog(db, ActionLogEntry{QStringLiteral("车辆信息"), 7, QStringLiteral("保存"),
                                          QStringLiteral("押金: \"1\" -> \"2\""), QStringLiteral("小王")});
        try {
            db.ExeSql(statement);
            QFAIL("the database took the statement");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("操作日志不能修改或删除")), qPrintable(e.message()));
        }
        QCOMPARE(logLines(db), QStringList{QStringLiteral("小王|车辆信息|7|保存|押金: \"1\" -> \"2\"")});
    }
};

QTEST_GUILESS_MAIN(TestActionLog)
#include "tst_action_log.moc"
