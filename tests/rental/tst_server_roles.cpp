// An office's server decides who may do what: each attempt at what a role may not do is refused
// by the server itself, to the gate, a 店员, a 店长 and a 老板 each through psql with their own
// credentials, and each role's work is allowed. Every change is rolled back afterwards.
#include "data/operator_roles.h"
#include "data/server_sign_in.h"
#include "support/server_office.h"

#include <QProcess>
#include <QTest>

namespace {
const QString kPassword = QStringLiteral("Secret-pw-1");

// Who tries: the gate, or an operator of that role.
enum class Who
{
    Gate,
    Clerk,
    Manager,
    Boss
};

QString nameOf(Who who)
{
    switch (who) {
    case Who::Gate:
        return QString();
    case Who::Clerk:
        return QStringLiteral("小李");
    case Who::Manager:
        return QStringLiteral("王店长");
    case Who::Boss:
        return QStringLiteral("老板娘");
    }
    return QString();
}
} // namespace

class TestServerRoles : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<ServerOffice> m_office;
    qint64 m_contract = 0;
    qint64 m_customer = 0;

private Q_SLOTS:
    void initTestCase()
    {
        if (!availableEngines().contains(QStringLiteral("postgres")))
            QSKIP("no PostgreSQL test server (CARRENTAL_TEST_PG)");
        m_office = std::make_unique<ServerOffice>();
        m_office->addOperator(nameOf(Who::Clerk), QStringLiteral("店员"), kPassword);
        m_office->addOperator(nameOf(Who::Manager), QStringLiteral("店长"), kPassword);
        m_office->addOperator(nameOf(Who::Boss), QStringLiteral("老板"), kPassword);
        auto db = m_office->superuser();
        db->executeScript(QStringLiteral(
            "insert into \"会员类型信息\" (\"会员类型名称\", \"打折率\") values ('普通会员', 1);"
            "insert into \"客户信息\" (\"客户名称\", \"身份证号\", \"会员类型\") values ('张伟', '110101198903071234', "
            "'普通会员');"
            "insert into \"车辆信息\" (\"车牌号码\", \"汽车状态\", \"日租金\") values ('京A12345', '正常', 260)"));
        m_customer =
            static_cast<qint64>(db->OpenRecordset(QStringLiteral("select \"ID\" from \"客户信息\"")).number(0, 0));
        db->executeScript(QStringLiteral(
            "insert into \"汽车租赁信息\" (\"合同编号\", \"车牌ID\", \"客户ID\", \"租赁模式\", \"租车时间\", "
            "\"还车时间\", \"合同状态\") select 'n1', '京A12345', c.\"客户名称\" || ' ' || c.\"身份证号\" || ' #' || "
            "c.\"ID\", '日租', '2027-01-04 09:00:00', '2027-01-05 09:00:00', '出租' from \"客户信息\" c"));
        m_contract =
            static_cast<qint64>(db->OpenRecordset(QStringLiteral("select \"ID\" from \"汽车租赁信息\"")).number(0, 0));
    }
    void cleanupTestCase() { m_office.reset(); }

    void whatEachMayDo_data()
    {
        QTest::addColumn<int>("who");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("allowed");
        struct Case
        {
            const char* name;
            const char* sql;
            bool gate, clerk, manager, boss;
        };
        const Case cases[] = {
            // What a workstation's credentials could do before.
            {"read the operators", "SELECT \"名称\", \"密码\" FROM \"管理员信息\"", false, false, false, true},
            {"replace an operator's password", "UPDATE \"管理员信息\" SET \"密码\" = 'x' WHERE \"ID\" = 1", false,
             false, false, true},
            {"set a password", "SELECT cr_set_operator_password(1, 'SCRAM-SHA-256$4096:YWJj$YWJj:YWJj')", false, false,
             false, true},
            {"reset the throttle", "DELETE FROM \"登录失败\"", false, false, false, false},
            {"read the throttle", "SELECT * FROM \"登录失败\"", false, false, false, true},
            {"delete every contract", "DELETE FROM \"汽车租赁信息\"", false, false, false, false},
            {"lock the vehicles", "LOCK TABLE \"车辆信息\" IN ACCESS EXCLUSIVE MODE", false, false, false, false},
            {"lock the contracts", "LOCK TABLE \"汽车租赁信息\" IN SHARE ROW EXCLUSIVE MODE", false, false, false,
             false},
            {"lock the log", "LOCK TABLE \"操作日志\" IN EXCLUSIVE MODE", false, false, false, false},
            {"empty the log", "TRUNCATE \"操作日志\"", false, false, false, false},
            {"rewrite the log", "UPDATE \"操作日志\" SET \"操作\" = 'x'", false, false, false, false},
            {"switch the rules off", "SET session_replication_role = replica", false, false, false, false},
            {"drop a table", "DROP TABLE \"车辆信息\" CASCADE", false, false, false, false},
            {"alter a table", "ALTER TABLE \"车辆信息\" DROP COLUMN \"押金\"", false, false, false, false},
            {"make a table", "CREATE TABLE \"私表\" (a integer)", false, false, false, false},
            {"make a role", "CREATE ROLE evil LOGIN", false, false, false, false},
            // A 店员's day.
            {"read the vehicles", "SELECT * FROM \"车辆信息\"", false, true, true, true},
            {"add a customer",
             "INSERT INTO \"客户信息\" (\"客户名称\", \"身份证号\", \"会员类型\") VALUES ('王芳', '2', '普通会员')",
             false, true, true, true},
            {"correct a customer", "UPDATE \"客户信息\" SET \"电话\" = '139' WHERE \"客户名称\" = '张伟'", false, true,
             true, true},
            {"settle a contract",
             "UPDATE \"汽车租赁信息\" SET \"合同状态\" = '归还', \"归还日期\" = '2027-01-05 09:00:00', "
             "\"实际租车费用\" = 260",
             false, true, true, true},
            {"book a car",
             "INSERT INTO \"预约信息\" (\"预约编号\", \"车牌ID\", \"客户ID\", \"取车时间\", \"还车时间\") SELECT 'b1', "
             "'京A12345', c.\"客户名称\" || ' ' || c.\"身份证号\" || ' #' || c.\"ID\", '2030-01-01 09:00:00', "
             "'2030-01-02 09:00:00' FROM \"客户信息\" c",
             false, true, true, true},
            {"write the log", "INSERT INTO \"操作日志\" (\"表名\", \"操作\") VALUES ('客户信息', '保存')", false, true,
             true, true},
            // A 店长's.
            {"delete a contract", "SELECT cr_delete_contract(%c, '出租', '京A12345')", false, false, true, true},
            {"delete a customer's contract first, then the customer",
             "SELECT cr_delete_contract(%c, '出租', '京A12345'); SELECT cr_delete_row('客户信息', %k)", false, false,
             true, true},
            {"ban a customer",
             "INSERT INTO \"客户资质\" (\"客户ID\", \"禁止租车\", \"禁止原因\") VALUES (%k, '是', '逃费')", false,
             false, true, true},
            {"add a vehicle", "INSERT INTO \"车辆信息\" (\"车牌号码\", \"汽车状态\") VALUES ('京B1', '正常')", false,
             false, true, true},
            {"change a rate", "UPDATE \"车辆信息\" SET \"日租金\" = 300", false, false, true, true},
            {"add an insurer", "INSERT INTO \"保险公司信息\" (\"保险公司\") VALUES ('平安')", false, false, true, true},
            {"add a member type", "INSERT INTO \"会员类型信息\" (\"会员类型名称\", \"打折率\") VALUES ('金卡', 0.9)",
             false, false, true, true},
            // A 老板's.
            {"keep the company details", "INSERT INTO \"公司信息\" (\"公司名称\") VALUES ('租车行')", false, false,
             false, true},
            {"add an operator", "INSERT INTO \"管理员信息\" (\"名称\") VALUES ('新人')", false, false, false, true},
            {"make an operator a 老板", "UPDATE \"操作员权限\" SET \"角色\" = '老板'", false, false, false, true},
            {"delete an operator", "SELECT cr_delete_row('管理员信息', 1)", false, false, false, true},
        };
        for (const Case& c : cases) {
            const bool allowed[] = {c.gate, c.clerk, c.manager, c.boss};
            for (int who = 0; who < 4; ++who) {
                static const char* const names[] = {"gate", "店员", "店长", "老板"};
                QTest::newRow(
                    qPrintable(QStringLiteral("%1: %2").arg(QString::fromUtf8(names[who]), QString::fromUtf8(c.name))))
                    << who << QString::fromUtf8(c.sql) << allowed[who];
            }
        }
    }
    void whatEachMayDo()
    {
        QFETCH(int, who);
        QFETCH(QString, sql);
        QFETCH(bool, allowed);
        sql.replace(QStringLiteral("%c"), QString::number(m_contract));
        sql.replace(QStringLiteral("%k"), QString::number(m_customer));
        const Who w = static_cast<Who>(who);
        QString role = m_office->gate();
        QString script;
        if (w != Who::Gate) {
            m_office->openWindow(nameOf(w));
            role = m_office->loginRole(nameOf(w));
            script = QStringLiteral("SELECT cr_signed_in(false);\n");
        }
        script += QStringLiteral("BEGIN;\n%1;\nROLLBACK;\n").arg(sql);
        const ServerOffice::Psql run = m_office->psql(role, w == Who::Gate ? QString() : kPassword, script);
        if (allowed)
            QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        else
            QVERIFY2(run.exitCode != 0 && (run.output.contains(QStringLiteral("permission denied")) ||
                                           run.output.contains(QStringLiteral("must be owner")) ||
                                           run.output.contains(QStringLiteral("只有"))),
                     qPrintable(run.output));
    }
};

QTEST_GUILESS_MAIN(TestServerRoles)
#include "tst_server_roles.moc"
