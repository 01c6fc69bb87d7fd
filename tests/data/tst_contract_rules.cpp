// The rules the money relies on, kept by the database itself: each refused when a plain
// statement (as a second workstation, an older program or a hand-typed statement sends it)
// would break it; renames carried over so that an open contract still settles at its rent;
// an older database refused until upgraded, and its broken records listed.
#include "data/contract_overlap.h"
#include "data/integrity_check.h"
#include "data/schema.h"
#include "data/schema_names.h"
#include "data/schema_version.h"
#include "data/session.h"
#include "rental/core/contract_actions.h"
#include "rental/core/fee_computation.h"
#include "support/test_database.h"

#include <QTest>

using namespace rental;

namespace {

// In the demo office 京A12345 is out on an open contract of customer 2 (王芳), 京A23456 on
// another, 京C11223 is in repair and 京C33445 is available.
const QString kRented = QStringLiteral("京A12345");
const QString kFree = QStringLiteral("京C33445");

struct Contract
{
    qint64 id = 0;
    QString plate, customer, mode;
    QDateTime start;
};

Contract openContractOn(clsCurrentDb& db, const QString& plate)
{
    const RecordSet rs =
        db.OpenRecordset(QStringLiteral("select \"ID\",\"车牌ID\",\"客户ID\",\"租赁模式\",\"租车时间\" "
                                        "from \"汽车租赁信息\" where \"车牌ID\"=? and \"合同状态\"=?"),
                         {plate, status::contractOpen});
    Contract c;
    if (rs.RecordCount() != 1)
        return c;
    c.id = static_cast<qint64>(rs.number(0, 0));
    c.plate = rs.text(0, 1);
    c.customer = rs.text(0, 2);
    c.mode = rs.text(0, 3);
    c.start = rs.dateTime(0, 4);
    return c;
}

Contract reread(clsCurrentDb& db, qint64 id)
{
    const RecordSet rs =
        db.OpenRecordset(QStringLiteral("select \"车牌ID\" from \"汽车租赁信息\" where \"ID\"=?"), {id});
    return openContractOn(db, rs.text(0, 0));
}

// The rent of three days out, as the settlement computes it.
FeeResult feeOf(clsCurrentDb& db, const Contract& c)
{
    DbFeeLookup lookup(db);
    return computeFee({c.plate, c.customer, c.mode, c.start, c.start.addDays(3)}, lookup);
}

// Everything the refused statements could have touched.
QString fingerprint(clsCurrentDb& db)
{
    QStringList parts;
    for (const char* sql :
         {"select \"车牌号码\" || ':' || \"汽车状态\" from \"车辆信息\" order by \"ID\"",
          "select \"车牌ID\" || ':' || \"合同状态\" || ':' || \"客户ID\" from \"汽车租赁信息\" order by \"ID\"",
          "select \"客户名称\" || ':' || \"会员类型\" from \"客户信息\" order by \"ID\"",
          "select \"会员类型名称\" from \"会员类型信息\" order by \"ID\""}) {
        const RecordSet rs = db.OpenRecordset(QString::fromUtf8(sql));
        for (int r = 0; r < rs.RecordCount(); ++r)
            parts << rs.text(r, 0);
    }
    return parts.join(QLatin1Char('|'));
}

// Takes the rules out again, leaving the database as the program made it before them.
void makeVersionOne(clsCurrentDb& db)
{
    if (db.engine() == EngineKind::Sqlite) {
        const RecordSet rs = db.OpenRecordset(QStringLiteral("select name from sqlite_master where type='trigger'"));
        for (int r = 0; r < rs.RecordCount(); ++r)
            db.executeScript(QStringLiteral("DROP TRIGGER \"%1\"").arg(rs.text(r, 0)));
        db.executeScript(QStringLiteral(
            "DROP INDEX \"ux汽车租赁信息_出租车辆\"; DROP TABLE \"登录失败\"; DROP TABLE "
            "\"公司信息\"; DROP TABLE \"操作日志\"; DROP TABLE \"合同条款\"; DROP TABLE "
            "\"预约信息\"; DROP TABLE \"客户资质\"; DROP TABLE "
            "\"车辆证件\"; DROP TABLE \"操作员权限\"; DROP TABLE \"登录会话\"; PRAGMA user_version = 0"));
        return;
    }
    const RecordSet rs =
        db.OpenRecordset(QStringLiteral("select oid::regprocedure from pg_proc where proname like 'cr\\_%' and "
                                        "pronamespace = current_schema()::regnamespace"));
    for (int r = 0; r < rs.RecordCount(); ++r)
        db.executeScript(QStringLiteral("DROP FUNCTION IF EXISTS %1 CASCADE").arg(rs.text(r, 0)));
    db.executeScript(
        QStringLiteral("DROP INDEX \"ux汽车租赁信息_出租车辆\"; DROP TABLE \"登录失败\"; DROP TABLE "
                       "\"公司信息\"; DROP TABLE \"操作日志\"; DROP TABLE \"合同条款\"; DROP TABLE "
                       "\"预约信息\"; DROP TABLE \"客户资质\"; DROP TABLE "
                       "\"车辆证件\"; DROP TABLE \"操作员权限\"; DROP TABLE \"登录会话\"; DROP TABLE \"数据库版本\""));
}

const char* kInsertOpen = "insert into \"汽车租赁信息\" (\"合同编号\",\"车牌ID\",\"客户ID\",\"租赁模式\",\"合同状态\") "
                          "values ('T1', ?, '王芳 x #2', '日租', '出租')";

// A returned contract of the free car from the 2nd to the 6th of June 2030.
const char* kReturned = "insert into \"汽车租赁信息\" (\"合同编号\",\"车牌ID\",\"租车时间\",\"归还日期\",\"合同状态\") "
                        "values ('N', '京C33445', '2030-06-02 10:00:00', '2030-06-06 10:00:00', '归还')";
// An open contract of the free car for customer 9, out on the 11th.
const char* kOpenAt = "insert into \"汽车租赁信息\" (\"合同编号\",\"车牌ID\",\"客户ID\",\"租赁模式\",\"租车时间\","
                      "\"还车时间\",\"合同状态\") select 'N', '京C33445', \"客户信息\", '日租', '2030-06-11 10:00:00', "
                      "'2030-06-14 10:00:00', '出租' from \"viw客户信息\" where \"客户信息\" like '% #9'";

} // namespace

class TestContractRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void refusedByTheDatabase_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("param");
        QTest::addColumn<QString>("message");
        struct Case
        {
            const char* name;
            const char* sql;
            const char* param;
            const char* message;
        };
        const Case cases[] = {
            {"delete a rented vehicle", "delete from \"车辆信息\" where \"车牌号码\"=?", "京A12345",
             "该车有未还车的合同, 不能删除!"},
            {"delete a customer with an open contract", "delete from \"客户信息\" where \"ID\"=?", "2",
             "该客户有未还车的合同, 不能删除!"},
            {"delete a member type in use", "delete from \"会员类型信息\" where \"会员类型名称\"=?", "金卡会员",
             "该会员类型正被客户使用, 不能删除!"},
            {"a rented vehicle set 正常 (a stale editor)",
             "update \"车辆信息\" set \"汽车状态\"='正常', \"车辆颜色\"='红色' where \"车牌号码\"=?", "京A12345",
             "该车有未还车的合同, 汽车状态必须是使用中!"},
            {"a rented vehicle set 维修", "update \"车辆信息\" set \"汽车状态\"='维修' where \"车牌号码\"=?",
             "京A12345", "该车有未还车的合同, 汽车状态必须是使用中!"},
            {"使用中 set by hand", "update \"车辆信息\" set \"汽车状态\"='使用中' where \"车牌号码\"=?", "京C33445",
             "该车没有未还车的合同, 不能设为使用中!"},
            {"a new vehicle 使用中",
             "insert into \"车辆信息\" (\"车牌号码\",\"汽车状态\",\"押金\") values (?, '使用中', 0)", "京N1",
             "该车没有未还车的合同, 不能设为使用中!"},
            {"a second open contract on a car", kInsertOpen, "京A12345", "该车已有未还车的合同, 不能再次出租!"},
            {"an open contract on no vehicle", kInsertOpen, "京X0000", "没有这个车牌号码的车辆, 不能出租!"},
            {"an open contract on a car in repair", kInsertOpen, "京C11223", "该车不是正常状态, 不能出租!"},
            {"an open contract moved onto a rented car",
             "update \"汽车租赁信息\" set \"车牌ID\"='京A23456' where \"合同状态\"='出租' and \"车牌ID\"=?", "京A12345",
             "该车已有未还车的合同, 不能再次出租!"},
        };
        for (const Case& c : cases)
            QTest::newRow(c.name) << QString::fromUtf8(c.sql) << QString::fromUtf8(c.param)
                                  << QString::fromUtf8(c.message);
    }
    void refusedByTheDatabase()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, sql);
        QFETCH(QString, param);
        QFETCH(QString, message);
        TestDatabase db(engine, true);
        const auto other = db.connect(); // the second workstation
        const QString before = fingerprint(*other);
        QString refusal;
        try {
            other->ExeSql(sql, {param});
        } catch (const DbError& e) {
            refusal = e.message();
        }
        QCOMPARE(refusal, message);
        QCOMPARE(fingerprint(gCurrentDb()), before);
    }

    // A car is on one contract at a time. The free car has two returned contracts, R1 from the
    // 1st to the 5th and R2 from the 10th to the 12th of June 2030, after everything of the demo
    // office; each statement is refused (on the server naming the contract in the way) or goes
    // through.
    void carOnOneContractAtATime_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("inTheWay"); // empty: accepted
        const auto row = [](const char* tag, const char* sql, const char* inTheWay) {
            QTest::newRow(tag) << QString::fromUtf8(sql) << QString::fromUtf8(inTheWay);
        };
        row("a settlement reaching into the next contract",
            "update \"汽车租赁信息\" set \"归还日期\" = '2030-06-10 10:00:01' where \"合同编号\" = 'R1'", "R2");
        row("a start moved back into the contract before",
            "update \"汽车租赁信息\" set \"租车时间\" = '2030-06-05 09:00:00' where \"合同编号\" = 'R2'", "R1");
        row("a returned contract over another", kReturned, "R1");
        row("a returned contract around another",
            "insert into \"汽车租赁信息\" (\"合同编号\",\"车牌ID\",\"租车时间\",\"归还日期\",\"合同状态\") values "
            "('N', '京C33445', '2030-05-01 10:00:00', '2030-07-01 10:00:00', '归还')",
            "R2");
        row("an open contract out before the last came back", kOpenAt, "R2");
        row("a returned contract moved onto the car",
            "update \"汽车租赁信息\" set \"车牌ID\" = '京C33445', \"租车时间\" = '2030-06-11 10:00:00', \"归还日期\" = "
            "'2030-06-13 10:00:00' where \"ID\" = (select min(\"ID\") from \"汽车租赁信息\" where \"合同状态\" = "
            "'归还')",
            "R2");
        row("a settlement ending as the next one starts",
            "update \"汽车租赁信息\" set \"归还日期\" = '2030-06-10 10:00:00' where \"合同编号\" = 'R1'", "");
        row("a contract in the gap, touching both",
            "insert into \"汽车租赁信息\" (\"合同编号\",\"车牌ID\",\"租车时间\",\"归还日期\",\"合同状态\") values "
            "('N', '京C33445', '2030-06-05 10:00:00', '2030-06-10 10:00:00', '归还')",
            "");
        row("an open contract out as the last came back",
            "insert into \"汽车租赁信息\" (\"合同编号\",\"车牌ID\",\"客户ID\",\"租赁模式\",\"租车时间\",\"还车时间\","
            "\"合同状态\") select 'N', '京C33445', \"客户信息\", '日租', '2030-06-12 10:00:00', '2030-06-14 10:00:00', "
            "'出租' from \"viw客户信息\" where \"客户信息\" like '% #9'",
            "");
    }
    void carOnOneContractAtATime()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, sql);
        QFETCH(QString, inTheWay);
        TestDatabase db(engine, true);
        clsCurrentDb& here = gCurrentDb();
        // Its papers kept apart, so that only the periods decide (the insurance of the demo
        // office's car ends before 2030).
        here.ExeSql(QStringLiteral("delete from \"车辆证件\" where \"车辆ID\" = (select \"ID\" from \"车辆信息\" where "
                                   "\"车牌号码\" = '京C33445')"));
        for (const char* values : {"('R1', '京C33445', '2030-06-01 10:00:00', '2030-06-05 10:00:00', '归还')",
                                   "('R2', '京C33445', '2030-06-10 10:00:00', '2030-06-12 10:00:00', '归还')"})
            here.ExeSql(
                QStringLiteral("insert into \"汽车租赁信息\" (\"合同编号\",\"车牌ID\",\"租车时间\",\"归还日期\","
                               "\"合同状态\") values %1")
                    .arg(QString::fromUtf8(values)));
        const auto other = db.connect();
        const QString before = fingerprint(*other);
        QString refusal;
        try {
            other->ExeSql(sql);
        } catch (const DbError& e) {
            refusal = e.message();
        }
        if (inTheWay.isEmpty()) {
            QCOMPARE(refusal, QString());
        } else {
            QVERIFY2(refusal.startsWith(overlap::message),
                     qPrintable(refusal.isEmpty() ? QStringLiteral("<accepted>") : refusal));
            if (db.engine() == EngineKind::Postgres)
                QVERIFY2(refusal.contains(QStringLiteral("合同编号 ") + inTheWay), qPrintable(refusal));
            QCOMPARE(fingerprint(gCurrentDb()), before);
        }
        QCOMPARE(findBrokenRecords(here), QStringList());
    }

    // Overlapping contracts stored before the rule: the check lists them (both, the car and both
    // periods), the upgrade goes on and lists them too; on the server the exclusion constraint
    // waits until they are mended.
    void storedOverlapsListed()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine, true, false);
        clsCurrentDb old(db.location(), clsCurrentDb::SchemaCheck::TablesOnly);
        const QString exclusion = QStringLiteral("select count(*) from pg_constraint where conname = ?");
        if (db.engine() == EngineKind::Postgres)
            QCOMPARE(old.OpenRecordset(exclusion, {overlap::constraintName}).number(0, 0), 1.0);
        makeVersionOne(old);
        if (db.engine() == EngineKind::Postgres)
            old.executeScript(QStringLiteral("ALTER TABLE \"汽车租赁信息\" DROP CONSTRAINT IF EXISTS %1")
                                  .arg(sqlName(overlap::constraintName)));
        old.ExeSql(QString::fromUtf8(kReturned).replace(QStringLiteral("'N'"), QStringLiteral("'N1'")));
        old.ExeSql(
            QStringLiteral("insert into \"汽车租赁信息\" (\"合同编号\",\"车牌ID\",\"租车时间\",\"归还日期\","
                           "\"合同状态\") values ('N2', '京C33445', '2030-06-03 10:00:00', '2030-06-08 10:00:00', "
                           "'归还')"));
        const QString line = QStringLiteral("合同 N1 (ID %1) 与合同 N2 (ID %2) 在车辆 \"京C33445\" 上租期重叠: "
                                            "2030-06-02 10:00:00 至 2030-06-06 10:00:00 与 2030-06-03 10:00:00 至 "
                                            "2030-06-08 10:00:00");
        const auto idOf = [&](const char* number) {
            return old
                .OpenRecordset(QStringLiteral("select \"ID\" from \"汽车租赁信息\" where \"合同编号\" = ?"),
                               {QString::fromUtf8(number)})
                .text(0, 0);
        };
        const QString expected = line.arg(idOf("N1"), idOf("N2"));
        QVERIFY2(findBrokenRecords(old).contains(expected), qPrintable(findBrokenRecords(old).join('\n')));
        QCOMPARE(upgradeSchema(old), newestSchemaVersion());
        QCOMPARE(findBrokenRecords(old), QStringList{expected});
        if (db.engine() == EngineKind::Postgres)
            QCOMPARE(old.OpenRecordset(exclusion, {overlap::constraintName}).number(0, 0), 0.0);
        // Mended: the next upgrade makes the constraint.
        old.ExeSql(QStringLiteral("delete from \"汽车租赁信息\" where \"合同编号\" = 'N2'"));
        QCOMPARE(findBrokenRecords(old), QStringList());
        QCOMPARE(upgradeSchema(old), newestSchemaVersion());
        if (db.engine() == EngineKind::Postgres)
            QCOMPARE(old.OpenRecordset(exclusion, {overlap::constraintName}).number(0, 0), 1.0);
    }

    // Renamed on a second workstation while the contract is open: the contract follows, is
    // priced as before and settles; the car is free again afterwards.
    void renameIsCarriedOver_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("plateAfter");
        const char* const renames[][3] = {
            {"身份证号", "update \"客户信息\" set \"身份证号\"='110102199506150000' where \"ID\"=2", "京A12345"},
            {"客户名称", "update \"客户信息\" set \"客户名称\"='王芳芳' where \"ID\"=2", "京A12345"},
            {"车牌号码", "update \"车辆信息\" set \"车牌号码\"='京Z99999' where \"车牌号码\"='京A12345'", "京Z99999"},
            {"会员类型名称",
             "update \"会员类型信息\" set \"会员类型名称\"='白金会员' where \"会员类型名称\"=(select \"会员类型\" "
             "from \"客户信息\" where \"ID\"=2)",
             "京A12345"},
        };
        for (const auto& r : renames)
            QTest::newRow(r[0]) << QString::fromUtf8(r[1]) << QString::fromUtf8(r[2]);
    }
    void renameIsCarriedOver()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, sql);
        QFETCH(QString, plateAfter);
        TestDatabase db(engine, true);
        clsCurrentDb& here = gCurrentDb();
        const Contract before = openContractOn(here, kRented);
        QVERIFY(before.id > 0);
        const FeeResult feeBefore = feeOf(here, before);
        QCOMPARE(int(feeBefore.status), int(FeeStatus::Ok));
        QVERIFY(feeBefore.rent > 0);

        QCOMPARE(db.connect()->ExeSql(sql), 1);

        const Contract after = reread(here, before.id);
        QCOMPARE(after.id, before.id);
        QCOMPARE(after.plate, plateAfter);
        const FeeResult feeAfter = feeOf(here, after);
        QCOMPARE(int(feeAfter.status), int(FeeStatus::Ok));
        QCOMPARE(feeAfter.rent, feeBefore.rent);
        QCOMPARE(feeAfter.deposit, feeBefore.deposit);
        QVERIFY(!feeAfter.memberType.isEmpty());

        SettlementValues s;
        s.actualFee = feeAfter.rent;
        s.customer = after.customer;
        s.mode = after.mode;
        s.start = after.start;
        s.plannedReturn = after.start.addDays(3);
        s.returnDate = after.start.addDays(3);
        QVERIFY(settleContract(here, after.id, s).ok());
        QCOMPARE(db.text(QStringLiteral("select \"汽车状态\" from \"车辆信息\" where \"车牌号码\"=?"), {plateAfter}),
                 status::vehicleAvailable);
        // Still found in the query view with its vehicle and its customer.
        const RecordSet found = here.OpenRecordset(
            QStringLiteral("select \"车辆名称\",\"客户名称\" from \"vFind\" where \"ID\"=?"), {after.id});
        QCOMPARE(found.RecordCount(), 1);
        QVERIFY(!found.text(0, 0).isEmpty());
        QVERIFY(!found.text(0, 1).isEmpty());
        QVERIFY(findBrokenRecords(here).isEmpty());
    }

    // A vehicle deleted by hand gives its garage place up.
    void deletedVehicleFreesItsPlace()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine, true);
        const QString place =
            db.text(QStringLiteral("select \"车库名称\" from \"车库信息\" where \"车牌号\"=?"), {kFree});
        QVERIFY(!place.isEmpty());
        QCOMPARE(db.connect()->ExeSql(QStringLiteral("delete from \"车辆信息\" where \"车牌号码\"=?"), {kFree}), 1);
        QCOMPARE(db.text(QStringLiteral("select \"车牌号\" from \"车库信息\" where \"车库名称\"=?"), {place}),
                 QString());
        QVERIFY(findBrokenRecords(gCurrentDb()).isEmpty());
    }

    // A database of the program before the rules: refused at sign-in with the command that
    // upgrades it; the check lists what already breaks the rules; the upgrade brings the rules.
    void olderDatabaseIsUpgraded()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine, true, false);
        {
            clsCurrentDb fresh(db.location(), clsCurrentDb::SchemaCheck::TablesOnly);
            QCOMPARE(schemaVersion(fresh), newestSchemaVersion());
            QCOMPARE(findBrokenRecords(fresh), QStringList());
            makeVersionOne(fresh);
            QCOMPARE(schemaVersion(fresh), 1);
            // Broken as the older program let them be broken.
            fresh.ExeSql(QStringLiteral("update \"车辆信息\" set \"汽车状态\"='使用中' where \"车牌号码\"=?"), {kFree});
            fresh.ExeSql(QStringLiteral("update \"客户信息\" set \"身份证号\"='1' where \"ID\"=2"));
            fresh.ExeSql(QStringLiteral("update \"车库信息\" set \"车牌号\"='京Q0' where \"车库名称\"='B区12'"));
        }
        {
            clsCurrentDb refused(db.location());
            QVERIFY(!refused.isOpen());
            QVERIFY2(refused.openError().contains(QStringLiteral("carrental-db upgrade ") + db.location()),
                     qPrintable(refused.openError()));
        }
        clsCurrentDb old(db.location(), clsCurrentDb::SchemaCheck::TablesOnly);
        const QStringList broken = findBrokenRecords(old);
        QCOMPARE(broken.size(), 3);
        QVERIFY2(broken[0].contains(QStringLiteral("客户 \"王芳 110102199506152345 #2\" 不存在")),
                 qPrintable(broken[0]));
        QVERIFY2(broken[1].contains(QStringLiteral("车辆 \"京C33445\"")) &&
                     broken[1].contains(QStringLiteral("使用中")),
                 qPrintable(broken[1]));
        QVERIFY2(broken[2].contains(QStringLiteral("车库 \"B区12\"")) && broken[2].contains(QStringLiteral("京Q0")),
                 qPrintable(broken[2]));

        QCOMPARE(upgradeSchema(old), newestSchemaVersion());
        QCOMPARE(upgradeSchema(old), newestSchemaVersion()); // a second run changes nothing
        QVERIFY(clsCurrentDb(db.location()).isOpen());
        QVERIFY_THROWS_EXCEPTION(
            DbError, old.ExeSql(QStringLiteral("delete from \"车辆信息\" where \"车牌号码\"=?"), {kRented}));
    }
};

QTEST_GUILESS_MAIN(TestContractRules)
#include "tst_contract_rules.moc"
