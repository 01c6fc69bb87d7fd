// A day at an office whose server decides who may do what, through the program's own actions:
// a 店员 signs in as himself and rents out, settles, books and keeps a customer; a 店长 keeps a
// vehicle and deletes one; a 老板 keeps the operators; none can lock a table. And the two
// commands that set the server up: `carrental-db roles` (twice: nothing changes) and
// `carrental-db password`.
#include "data/action_log.h"
#include "data/operator_roles.h"
#include "data/record_delete.h"
#include "data/schema.h"
#include "data/server_sign_in.h"
#include "rental/core/contract_actions.h"
#include "rental/core/reservation_actions.h"
#include "rental_fixture.h"
#include "support/server_office.h"

#include <QProcess>
#include <QTest>

using namespace rental;
using namespace fixture;
using Outcome = SignInResult::Outcome;

namespace {
const QString kPassword = QStringLiteral("Secret-pw-1");

int runTool(const QStringList& args, const QString& input, QString* output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(qEnvironmentVariable("CARRENTAL_TEST_TOOLS") + QStringLiteral("/carrental-db"), args);
    p.write(input.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(60000);
    *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Signs in as that operator and makes his connection the program's session.
void signInAs(ServerOffice& office, const QString& name)
{
    std::unique_ptr<clsCurrentDb> session;
    const SignInResult r = office.signIn(name, kPassword, &session);
    QVERIFY2(r.outcome == Outcome::Accepted, qPrintable(name));
    setCurrentDb(std::move(session));
    gUserName = name;
}

bool refused(const std::function<void()>& action)
{
    try {
        action();
    } catch (const DbError&) {
        return true;
    }
    return false;
}
} // namespace

class TestServerDay : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        if (!availableEngines().contains(QStringLiteral("postgres")))
            QSKIP("no PostgreSQL test server (CARRENTAL_TEST_PG)");
    }
    void cleanup()
    {
        gUserName.clear();
        forgetOperatorLogin();
        setCurrentDb(nullptr);
    }

    void theCommandsSetTheServerUp()
    {
        ServerOffice office(false);
        QString output;
        QCOMPARE(
            runTool({QStringLiteral("roles"), office.superuserLocation(), office.owner(), office.gate()}, {}, &output),
            0);
        // The office's first operator has no server password yet: the command says how to give one.
        QVERIFY2(output.contains(QStringLiteral("carrental-db password")), qPrintable(output));
        QVERIFY2(runTool({QStringLiteral("roles"), office.superuserLocation(), office.owner(), office.gate()}, {},
                         &output) == 0,
                 qPrintable(output));
        QVERIFY(runTool({QStringLiteral("roles"), QStringLiteral("/tmp/Data.db"), office.owner(), office.gate()}, {},
                        &output) != 0);
        QVERIFY(runTool({QStringLiteral("roles"), office.superuserLocation(), office.owner(), office.owner()}, {},
                        &output) != 0);
        QVERIFY2(runTool({QStringLiteral("password"), office.superuserLocation(), QStringLiteral("admin")},
                         kPassword + QLatin1Char('\n'), &output) == 0,
                 qPrintable(output));
        office.setUpRoles(); // the test server's passwords of the owner and the gate
        // The first operator was made a 老板 with the database, and signs in as himself.
        signInAs(office, QStringLiteral("admin"));
        QCOMPARE(signedInServerRole(), QStringLiteral("老板"));
        QVERIFY(serverChecksPasswords(gCurrentDb()));
    }

    void aClerksDay()
    {
        ServerOffice office;
        office.addOperator(QStringLiteral("小李"), QStringLiteral("店员"), kPassword);
        Office o;
        {
            auto db = office.superuser();
            o = addOffice(*db);
        }
        signInAs(office, QStringLiteral("小李"));
        clsCurrentDb& db = gCurrentDb();
        // A new customer, corrected; a rental, its settlement; a booking.
        const QString li =
            addCustomer(db, QStringLiteral("李雷"), QStringLiteral("110101199001011111"), QStringLiteral("普通会员"));
        db.ExeSql(QStringLiteral("update \"客户信息\" set \"电话\"=? where \"客户名称\"=?"),
                  {QStringLiteral("139"), QStringLiteral("李雷")});
        ContractValues c = sampleContract(QStringLiteral("n1"), QStringLiteral("京A12345"), o.zhang);
        const ActionResult out = rentOut(db, c);
        QVERIFY2(out.ok(), qPrintable(out.message));
        const qint64 id = contractId(db, c.number);
        const ActionResult back = settleContract(db, id, sampleSettlement(c, 1000.5));
        QVERIFY2(back.ok(), qPrintable(back.message));
        ReservationValues b;
        b.number = QStringLiteral("b1");
        b.plate = QStringLiteral("京B45678");
        b.customer = li;
        b.mode = modes::daily;
        b.pickup = QDateTime::currentDateTime().addDays(3);
        b.plannedReturn = b.pickup.addDays(2);
        const ActionResult booked = bookReservation(db, b);
        QVERIFY2(booked.ok(), qPrintable(booked.message));
        // What a 店员 may not: delete the contract, change a rate, keep the operators.
        QVERIFY(!deleteContract(db, id).ok());
        QVERIFY(refused([&] { deleteRecord(db, QStringLiteral("车辆信息"), 1); }));
        QVERIFY(refused([&] { db.ExeSql(QStringLiteral("update \"车辆信息\" set \"日租金\"=1")); }));
        QVERIFY(refused([&] { db.OpenRecordset(QStringLiteral("select * from \"管理员信息\"")); }));
        QCOMPARE(operatorRole(db, 0), OperatorRole::Clerk);
        // Every row of the day names him and this workstation.
        const RecordSet log =
            office.superuser()->OpenRecordset(QStringLiteral("select count(*), count(*) filter (where \"管理员\" = "
                                                             "'小李' and \"工作站\" = 'counter-1') from \"操作日志\""));
        QVERIFY(log.number(0, 0) >= 4);
        QCOMPARE(log.number(0, 1), log.number(0, 0));
    }

    // An operator limited to one branch writes that branch's rows only; the whole chain he reads.
    void atAnotherBranch_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("branch"); // the operator's: 总店, 东站店 or every branch
        QTest::addColumn<QString>("sql");    // %1: the car, %2: 总店, %3: 东站店, %4: 西站店
        QTest::addColumn<bool>("allowed");
        const QString book = QStringLiteral(
            "insert into \"预约信息\" (\"预约编号\", \"车牌ID\", \"客户ID\", \"取车时间\", \"还车时间\", "
            "\"取车网点ID\", \"还车网点ID\") select 'b9', '京A12345', c.\"客户信息\", '2030-01-01 09:00:00', "
            "'2030-01-02 09:00:00', %2, %2 from \"viw客户信息\" c limit 1");
        const QString move = QStringLiteral("insert into \"调车记录\" (\"车辆ID\", \"调出网点ID\", \"调入网点ID\", "
                                            "\"出发时间\") values (%1, %2, %5, '2030-01-01 09:00:00')");
        const QString read = QStringLiteral("select count(*) from \"预约信息\" where \"取车网点ID\" = %2");
        QTest::newRow("店员 of 总店 books at 总店") << "店员"
                                                    << "总店" << book << true;
        QTest::newRow("店员 of 东站店 books at 总店") << "店员"
                                                      << "东站店" << book << false;
        QTest::newRow("店员 of every branch books at 总店") << "店员" << QString() << book << true;
        QTest::newRow("店员 of 东站店 reads 总店's bookings") << "店员"
                                                              << "东站店" << read << true;
        QTest::newRow("店长 of 东站店 moves a car from 总店 to 东站店")
            << "店长"
            << "东站店" << QString(move).replace(QStringLiteral("%5"), QStringLiteral("%3")) << true;
        QTest::newRow("店长 of 东站店 moves a car from 总店 to 西站店")
            << "店长"
            << "东站店" << QString(move).replace(QStringLiteral("%5"), QStringLiteral("%4")) << false;
        QTest::newRow("店员 of 总店 moves a car")
            << "店员"
            << "总店" << QString(move).replace(QStringLiteral("%5"), QStringLiteral("%3")) << false;
    }
    void atAnotherBranch()
    {
        QFETCH(QString, role);
        QFETCH(QString, branch);
        QFETCH(QString, sql);
        QFETCH(bool, allowed);
        ServerOffice office;
        const qint64 id = office.addOperator(QStringLiteral("小王"), role, kPassword);
        const auto branchId = [&](const QString& name) {
            return office.superuser()
                ->OpenRecordset(QStringLiteral("select \"ID\" from \"网点信息\" where \"网点名称\"=?"), {name})
                .text(0, 0);
        };
        {
            auto db = office.superuser();
            addOffice(*db);
            db->executeScript(QStringLiteral("update \"网点信息\" set \"网点名称\" = '总店';"
                                             "insert into \"网点信息\" (\"网点名称\") values ('东站店'), ('西站店')"));
            if (!branch.isEmpty())
                db->ExeSql(QStringLiteral("update \"操作员权限\" set \"网点ID\"=? where \"管理员ID\"=?"),
                           {branchId(branch).toLongLong(), id});
        }
        const QString car =
            office.superuser()
                ->OpenRecordset(QStringLiteral("select \"ID\" from \"车辆信息\" where \"车牌号码\"='京A12345'"))
                .text(0, 0);
        sql.replace(QStringLiteral("%1"), car);
        sql.replace(QStringLiteral("%2"), branchId(QStringLiteral("总店")));
        sql.replace(QStringLiteral("%3"), branchId(QStringLiteral("东站店")));
        sql.replace(QStringLiteral("%4"), branchId(QStringLiteral("西站店")));
        signInAs(office, QStringLiteral("小王"));
        WriteTransaction tx(gCurrentDb());
        QString why;
        try {
            gCurrentDb().OpenRecordset(sql);
        } catch (const DbError& e) {
            why = e.message();
        }
        QVERIFY2(why.isEmpty() == allowed, qPrintable(why));
        if (!allowed)
            QVERIFY2(why.contains(QStringLiteral("row-level security")) || why.contains(QStringLiteral("permission")),
                     qPrintable(why));
    }

    void aManagersAndABossesDay()
    {
        ServerOffice office;
        office.addOperator(QStringLiteral("王店长"), QStringLiteral("店长"), kPassword);
        office.addOperator(QStringLiteral("老板娘"), QStringLiteral("老板"), kPassword);
        {
            auto db = office.superuser();
            addOffice(*db);
        }
        signInAs(office, QStringLiteral("王店长"));
        clsCurrentDb& manager = gCurrentDb();
        addVehicle(manager, QStringLiteral("京D55667"));
        manager.ExeSql(QStringLiteral("update \"车辆信息\" set \"日租金\"=300 where \"车牌号码\"=?"),
                       {QStringLiteral("京D55667")});
        const qint64 car = static_cast<qint64>(
            manager.OpenRecordset(QStringLiteral("select \"ID\" from \"车辆信息\" where \"车牌号码\"='京D55667'"))
                .number(0, 0));
        QCOMPARE(deleteRecord(manager, QStringLiteral("车辆信息"), car), 1);
        QVERIFY(
            refused([&] { manager.ExeSql(QStringLiteral("insert into \"公司信息\" (\"公司名称\") values ('x')")); }));
        QVERIFY(refused([&] { setServerPassword(manager, 1, QStringLiteral("x")); }));

        signInAs(office, QStringLiteral("老板娘"));
        clsCurrentDb& boss = gCurrentDb();
        const qint64 added = static_cast<qint64>(
            boss.OpenRecordset(QStringLiteral("insert into \"管理员信息\" (\"名称\") values ('新人') returning \"ID\""))
                .number(0, 0));
        // New operators start as 店员.
        QCOMPARE(boss.OpenRecordset(QStringLiteral("select \"角色\" from \"操作员权限\" where \"管理员ID\"=?"), {added})
                     .text(0, 0),
                 QStringLiteral("店员"));
        setServerPassword(boss, added, kPassword);
        signInAs(office, QStringLiteral("新人"));
        QCOMPARE(signedInServerRole(), QStringLiteral("店员"));

        // No operator locks a table beyond what a writer takes anyway: not even a 老板, not any table.
        signInAs(office, QStringLiteral("老板娘"));
        const RecordSet tables = office.superuser()->OpenRecordset(
            QStringLiteral("select relname from pg_class where relnamespace = current_schema()::regnamespace and "
                           "relkind = 'r'"));
        QVERIFY(tables.RecordCount() > 10);
        for (int r = 0; r < tables.RecordCount(); ++r) {
            for (const char* mode : {"SHARE ROW EXCLUSIVE", "EXCLUSIVE", "ACCESS EXCLUSIVE"}) {
                WriteTransaction tx(gCurrentDb());
                QVERIFY2(refused([&] {
                             gCurrentDb().executeScript(
                                 QStringLiteral("LOCK TABLE %1 IN %2 MODE")
                                     .arg(sqlName(tables.text(r, 0)), QString::fromLatin1(mode)));
                         }),
                         qPrintable(tables.text(r, 0)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestServerDay)
#include "tst_server_day.moc"
