// Every link between records held by the database: when two workstations act at the same
// moment (the first holds its transaction open while the second acts), when a statement takes
// a road the row triggers do not watch, and when a rule itself is dropped or switched off. The
// check then finds nothing broken and every rule in place.
#include "data/integrity_check.h"
#include "data/schema_names.h"
#include "data/schema_version.h"
#include "data/session.h"
#include "support/test_database.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <thread>

namespace {

// In the demo office 京A12345 is out on an open contract of customer 2 (王芳); 京C33445 is
// available and parked on a place; member type 金卡会员 is used by customers.
const char* kFree = "京C33445";

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

QString customerText(const TestDatabase& db, int id)
{
    return db.text(u("select \"客户信息\" from \"viw客户信息\" where \"客户信息\" like ?"),
                   {QStringLiteral("%#") + QString::number(id)});
}

// Replaced in the statements of the cases: %free the free car, %c2 customer 2's text, %c9 the
// text of customer 9 (who has no open contract).
QString filled(QString sql, const TestDatabase& db)
{
    sql.replace(u("%free"), u(kFree));
    sql.replace(u("%c2"), customerText(db, 2));
    sql.replace(u("%c9"), customerText(db, 9));
    return sql;
}

QString refusalOf(clsCurrentDb& db, const QString& sql)
{
    try {
        db.ExeSql(sql);
    } catch (const DbError& e) {
        return e.message();
    }
    return QString();
}

// New connections to the test's database start at this isolation unless they say otherwise.
void setServerDefaultIsolation(clsCurrentDb& db, const QString& isolation)
{
    db.executeScript(QStringLiteral("DO $do$ BEGIN EXECUTE format('ALTER DATABASE %I SET default_transaction_isolation "
                                    "= %L', current_database(), '%1'); END $do$")
                         .arg(isolation));
}

// Nothing broken and no rule missing.
QStringList checkLines(clsCurrentDb& db)
{
    return findSchemaDifferences(db) + findBrokenRecords(db);
}

// A booking of the free car, 10 to 12 June 2030, for the customer text given.
const char* kBooking = "insert into \"预约信息\" (\"预约编号\",\"车牌ID\",\"客户ID\",\"取车时间\",\"还车时间\") values "
                       "('Y1', '%free', '%1', '2030-06-10 10:00:00', '2030-06-12 10:00:00')";
// The same for customer 9 under the text they had when the case began.
const char* kBookingOfC9 = "insert into \"预约信息\" (\"预约编号\",\"车牌ID\",\"客户ID\",\"取车时间\",\"还车时间\") "
                           "values ('Y1', '%free', '%c9', '2030-06-10 10:00:00', '2030-06-12 10:00:00')";

const char* kOpenContract =
    "insert into \"汽车租赁信息\" (\"合同编号\",\"车牌ID\",\"客户ID\",\"租赁模式\",\"合同状态\") "
    "values ('T%1', '%free', '%c', '日租', '出租')";

QString openContractFor(const char* customer)
{
    return u(kOpenContract).arg(QStringLiteral("1")).replace(u("'%c'"), u("'%1'").arg(u(customer)));
}

} // namespace

class TestSchemaLinks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }

    // The first workstation writes and holds its transaction; the second acts meanwhile, waits
    // for the first, and is refused (or, for a rename, carries the new text over).
    void concurrentWritersKeepTheLinks_data()
    {
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("after"); // a query whose one value must be "1"
        // The server's default isolation (empty: as installed); the program's sessions say
        // READ COMMITTED themselves, so every case ends alike under each.
        QTest::addColumn<QString>("isolation");
        const auto row = [](const char* tag, const char* prepare, const QString& first, const char* second,
                            const char* refusal, const char* after) {
            for (const char* isolation : {"", "repeatable read", "serializable"}) {
                QTest::addRow("%s%s%s", tag, *isolation ? ", server default " : "", isolation)
                    << u(prepare) << first << u(second) << u(refusal) << u(after) << u(isolation);
            }
        };
        const char* none = "";
        row("contract, then its customer deleted", none, openContractFor("%c9"),
            "delete from \"客户信息\" where \"ID\" = 9", "该客户有未还车的合同, 不能删除!",
            "select count(*) from \"客户信息\" where \"ID\" = 9");
        row("customer deleted, then a contract for them", none, u("delete from \"客户信息\" where \"ID\" = 9"),
            "insert into \"汽车租赁信息\" (\"合同编号\",\"车牌ID\",\"客户ID\",\"租赁模式\",\"合同状态\") values ('T2', "
            "'%free', '%c9', '日租', '出租')",
            "没有这个客户, 不能出租!", "select count(*) + 1 from \"汽车租赁信息\" where \"合同编号\" = 'T2'");
        row("contract, then its customer renamed", none, openContractFor("%c9"),
            "update \"客户信息\" set \"客户名称\" = '新名字' where \"ID\" = 9", "",
            "select count(*) from \"汽车租赁信息\" where \"合同编号\" = 'T1' and \"客户ID\" like '新名字 %'");
        row("customer on a member type, then the type deleted",
            "insert into \"会员类型信息\" (\"会员类型名称\",\"打折率\") values ('TEMP', 1)",
            u("insert into \"客户信息\" (\"客户名称\",\"会员类型\") values ('甲', 'TEMP')"),
            "delete from \"会员类型信息\" where \"会员类型名称\" = 'TEMP'", "该会员类型正被客户使用, 不能删除!",
            "select count(*) from \"会员类型信息\" where \"会员类型名称\" = 'TEMP'");
        row("member type deleted, then a customer on it",
            "insert into \"会员类型信息\" (\"会员类型名称\",\"打折率\") values ('TEMP', 1)",
            u("delete from \"会员类型信息\" where \"会员类型名称\" = 'TEMP'"),
            "insert into \"客户信息\" (\"客户名称\",\"会员类型\") values ('甲', 'TEMP')", "没有这个会员类型!",
            "select count(*) + 1 from \"客户信息\" where \"客户名称\" = '甲'");
        row("one free place chosen by two vehicles",
            "insert into \"车库信息\" (\"车库面积\",\"车库名称\",\"车牌号\") values ('15', 'Z01', '')",
            u("insert into \"车辆信息\" (\"车牌号码\",\"车位\") values ('京Z1', 'Z01')"),
            "insert into \"车辆信息\" (\"车牌号码\",\"车位\") values ('京Z2', 'Z01')", "该车位已被其他车辆占用!",
            "select count(*) from \"车库信息\" where \"车库名称\" = 'Z01' and \"车牌号\" = '京Z1'");
        row("vehicle on an insurer, then the insurer deleted",
            "insert into \"保险公司信息\" (\"保险公司\") values ('新保险')",
            u("insert into \"车辆信息\" (\"车牌号码\",\"保险\") values ('京Z1', '新保险')"),
            "delete from \"保险公司信息\" where \"保险公司\" = '新保险'", "该保险公司正被车辆使用, 不能删除!",
            "select count(*) from \"保险公司信息\" where \"保险公司\" = '新保险'");
        row("dealer deleted, then a vehicle of it", "insert into \"销售商信息\" (\"销售商\") values ('新车行')",
            u("delete from \"销售商信息\" where \"销售商\" = '新车行'"),
            "insert into \"车辆信息\" (\"车牌号码\",\"销售商\") values ('京Z1', '新车行')", "没有这个销售商!",
            "select count(*) + 1 from \"车辆信息\" where \"车牌号码\" = '京Z1'");
        row("two contracts on one car", none, openContractFor("%c9"),
            "insert into \"汽车租赁信息\" (\"合同编号\",\"车牌ID\",\"客户ID\",\"租赁模式\",\"合同状态\") values ('T2', "
            "'%free', '%c2', '日租', '出租')",
            "该车已有未还车的合同, 不能再次出租!",
            "select count(*) from \"汽车租赁信息\" where \"车牌ID\" = '%free' and \"合同状态\" = '出租'");
        row("two contracts of one car over the same days", none,
            u("insert into \"汽车租赁信息\" (\"合同编号\",\"车牌ID\",\"租车时间\",\"归还日期\",\"合同状态\") values "
              "('T1', "
              "'%free', '2030-06-01 10:00:00', '2030-06-10 10:00:00', '归还')"),
            "insert into \"汽车租赁信息\" (\"合同编号\",\"车牌ID\",\"租车时间\",\"归还日期\",\"合同状态\") values "
            "('T2', "
            "'%free', '2030-06-05 10:00:00', '2030-06-12 10:00:00', '归还')",
            "该车在这段时间已有另一份合同", "select count(*) from \"汽车租赁信息\" where \"合同编号\" in ('T1', 'T2')");
        row("booking, then its customer renamed", none, u(kBooking).arg(u("%c9")),
            "update \"客户信息\" set \"客户名称\" = '新名字' where \"ID\" = 9", "",
            "select count(*) from \"预约信息\" where \"预约编号\" = 'Y1' and \"客户ID\" like '新名字 %'");
        row("booking, then its customer deleted", none, u(kBooking).arg(u("%c9")),
            "delete from \"客户信息\" where \"ID\" = 9", "该客户有未取车的预约, 不能删除!",
            "select count(*) from \"客户信息\" where \"ID\" = 9");
        row("customer renamed, then a booking under the old name", none,
            u("update \"客户信息\" set \"客户名称\" = '新名字' where \"ID\" = 9"), kBookingOfC9,
            "没有这个客户, 不能预约!", "select count(*) + 1 from \"预约信息\" where \"预约编号\" = 'Y1'");
        row("booking, then its car deleted", none, u(kBooking).arg(u("%c9")),
            "delete from \"车辆信息\" where \"车牌号码\" = '%free'", "该车有未取车的预约, 不能删除!",
            "select count(*) from \"车辆信息\" where \"车牌号码\" = '%free'");
        row("booking, then a contract of another customer over it", none, u(kBooking).arg(u("%c9")),
            "insert into \"汽车租赁信息\" (\"合同编号\",\"车牌ID\",\"客户ID\",\"租赁模式\",\"租车时间\",\"还车时间\","
            "\"合同状态\") values ('T2', '%free', '%c2', '日租', '2030-06-09 10:00:00', '2030-06-12 10:00:00', '出租')",
            "该车在这段时间已被其他客户预约, 不能出租!",
            "select count(*) + 1 from \"汽车租赁信息\" where \"合同编号\" = 'T2'");
        row("two overlapping bookings", none, u(kBooking).arg(u("%c9")),
            "insert into \"预约信息\" (\"预约编号\",\"车牌ID\",\"客户ID\",\"取车时间\",\"还车时间\") values ('Y2', "
            "'%free', '%c2', '2030-06-11 10:00:00', '2030-06-13 10:00:00')",
            "该车在这段时间已有预约|ex预约信息_不重叠",
            "select count(*) from \"预约信息\" where \"预约编号\" in ('Y1', 'Y2')");
    }
    void concurrentWritersKeepTheLinks()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, prepare);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, refusal);
        QFETCH(QString, after);
        QFETCH(QString, isolation);
        if (!isolation.isEmpty() && engine != QLatin1String("postgres"))
            QSKIP("SQLite writes one transaction at a time");
        TestDatabase db(engine, true);
        if (!isolation.isEmpty()) {
            setServerDefaultIsolation(gCurrentDb(), isolation);
            QCOMPARE(db.text(u("show transaction_isolation")), u("read committed"));
        }
        if (!prepare.isEmpty())
            gCurrentDb().ExeSql(filled(prepare, db));
        const auto a = db.connect();
        a->beginWrite();
        a->ExeSql(filled(first, db));

        // The second workstation, on a thread of its own (a connection stays on its thread).
        const QString secondSql = filled(second, db);
        QString secondRefusal = QStringLiteral("<not run>");
        std::atomic<bool> done{false};
        std::thread b([&] {
            const auto other = db.connect();
            secondRefusal = refusalOf(*other, secondSql);
            done = true;
        });
        QTest::qWait(400);
        const bool waited = !done;
        a->commit();
        b.join();
        QVERIFY2(waited, "the second workstation did not wait for the first");
        bool matched = refusal.isEmpty() ? secondRefusal.isEmpty() : false;
        for (const QString& part : refusal.split(QLatin1Char('|'), Qt::SkipEmptyParts))
            matched = matched || secondRefusal.contains(part);
        QVERIFY2(matched, qPrintable(secondRefusal.isEmpty() ? u("<accepted>") : secondRefusal));
        QCOMPARE(db.text(filled(after, db)), QStringLiteral("1"));
        QCOMPARE(checkLines(gCurrentDb()), QStringList());
    }

    // Customer 3 banned and car 1's papers kept: SQLite's REPLACE would delete the row in the
    // way of a unique key without its triggers, and a master's ID changed would leave the rows
    // that name it behind. Both are refused, and the rows stand as they stood.
    void keyedRowsKeptWhole_data()
    {
        QTest::addColumn<QString>("only");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("refusal");
        const auto row = [](const char* tag, const char* only, const char* sql, const char* refusal) {
            QTest::newRow(tag) << u(only) << u(sql) << u(refusal);
        };
        row("INSERT OR REPLACE a ban", "sqlite",
            "insert or replace into \"客户资质\" (\"客户ID\", \"禁止租车\") values (3, '否')", "已有相同的记录");
        row("REPLACE a car's papers", "sqlite", "replace into \"车辆证件\" (\"车辆ID\") values (1)", "已有相同的记录");
        row("UPDATE OR REPLACE onto a banned customer's row", "sqlite",
            "update or replace \"客户资质\" set \"客户ID\" = 3 where \"客户ID\" = 4", "已有相同的记录");
        row("a banned customer's ID changed", "", "update \"客户信息\" set \"ID\" = 9999 where \"ID\" = 3",
            "客户信息 的 ID 正被客户资质使用, 不能修改!");
        row("a car's ID changed", "", "update \"车辆信息\" set \"ID\" = 9999 where \"ID\" = 1",
            "车辆信息 的 ID 正被车辆证件使用, 不能修改!");
        row("a contract's ID changed", "",
            "update \"汽车租赁信息\" set \"ID\" = 99999 where \"ID\" = (select min(\"合同ID\") from \"合同条款\")",
            "汽车租赁信息 的 ID 正被合同条款使用, 不能修改!");
    }
    void keyedRowsKeptWhole()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, only);
        QFETCH(QString, sql);
        QFETCH(QString, refusal);
        if (!only.isEmpty() && only != engine)
            QSKIP("a road of the other engine");
        TestDatabase db(engine, true);
        clsCurrentDb& here = gCurrentDb();
        // In place of the demo's own rows of these customers and this car.
        here.ExeSql(u("delete from \"客户资质\" where \"客户ID\" in (3, 4)"));
        here.ExeSql(u("delete from \"车辆证件\" where \"车辆ID\" = 1"));
        here.ExeSql(u("insert into \"客户资质\" (\"客户ID\", \"禁止租车\", \"禁止原因\", \"禁止人\") values (3, '是', "
                      "'欠款', 'admin'), (4, '否', null, null)"));
        here.ExeSql(u("insert into \"车辆证件\" (\"车辆ID\", \"保险到期\", \"当前里程\") values (1, "
                      "'2031-01-01 00:00:00', 5000)"));
        const QString kept =
            u("select (select count(*) from \"客户资质\" where \"客户ID\" = 3 and \"禁止租车\" = '是' "
              "and \"禁止原因\" = '欠款') + (select count(*) from \"车辆证件\" where \"车辆ID\" = 1 and "
              "\"当前里程\" = 5000) + (select count(*) from \"合同条款\" t join \"汽车租赁信息\" k on "
              "k.\"ID\" = t.\"合同ID\")");
        const QString before = db.text(kept);
        const QString message = refusalOf(*db.connect(), sql);
        QVERIFY2(message.contains(refusal), qPrintable(message.isEmpty() ? u("<accepted>") : message));
        QCOMPARE(db.text(kept), before);
        QCOMPARE(checkLines(here), QStringList());
    }

    // A session that reads from its first snapshot (a hand-typed one at the server's default
    // REPEATABLE READ or SERIALIZABLE) would not see what another workstation committed
    // meanwhile: where a rule watches, it may not write at all. Reading stays open to it.
    void otherIsolationRefused_data()
    {
        QTest::addColumn<QString>("isolation");
        QTest::addColumn<QString>("sql");
        const char* booking = "insert into \"预约信息\" (\"预约编号\",\"车牌ID\",\"客户ID\",\"取车时间\",\"还车时间\") "
                              "values ('Y1', '%free', '%c9', '2030-06-10 10:00:00', '2030-06-12 10:00:00')";
        for (const char* isolation : {"repeatable read", "serializable"}) {
            QTest::addRow("%s: a booking", isolation) << u(isolation) << u(booking);
            QTest::addRow("%s: a contract", isolation) << u(isolation) << openContractFor("%c9");
            QTest::addRow("%s: a customer renamed", isolation)
                << u(isolation) << u("update \"客户信息\" set \"客户名称\" = '新名字' where \"ID\" = 2");
        }
    }
    void otherIsolationRefused()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, isolation);
        QFETCH(QString, sql);
        if (engine != QLatin1String("postgres"))
            QSKIP("SQLite has one way of writing");
        TestDatabase db(engine, true);
        const auto hand = db.connect();
        hand->executeScript(
            QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL %1").arg(isolation));
        const QString before = db.text(u("select count(*) from \"预约信息\"")) +
                               db.text(u("select count(*) from \"汽车租赁信息\"")) +
                               db.text(u("select max(\"客户名称\") from \"客户信息\""));
        const QString message = refusalOf(*hand, filled(sql, db));
        QVERIFY2(message.contains(u("READ COMMITTED")), qPrintable(message.isEmpty() ? u("<accepted>") : message));
        QCOMPARE(hand->OpenRecordset(u("select count(*) from \"客户信息\" where \"ID\" = 2")).number(0, 0), 1.0);
        QCOMPARE(db.text(u("select count(*) from \"预约信息\"")) + db.text(u("select count(*) from \"汽车租赁信息\"")) +
                     db.text(u("select max(\"客户名称\") from \"客户信息\"")),
                 before);
    }

    // A change that lost a conflict with another workstation's transaction is made once more;
    // a second loss is refused with a message that says so.
    void lostConflictTriedOnceMore_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<bool>("inAction");
        QTest::newRow("one statement, lost once") << 1 << false;
        QTest::newRow("one statement, lost twice") << 2 << false;
        QTest::newRow("an action, lost once") << 1 << true;
        QTest::newRow("an action, lost twice") << 2 << true;
    }
    void lostConflictTriedOnceMore()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(int, failures);
        QFETCH(bool, inAction);
        if (engine != QLatin1String("postgres"))
            QSKIP("SQLite writes one transaction at a time and has no such failure");
        TestDatabase db(engine, true);
        clsCurrentDb& here = gCurrentDb();
        // Each call counts itself on a sequence (which no rollback takes back) and fails as a
        // serialization failure for its first `failures` calls; a function of this session only,
        // which no other connection takes for one the description does not have.
        here.executeScript(
            QStringLiteral(
                "CREATE SEQUENCE t_calls; CREATE FUNCTION pg_temp.t_conflict() RETURNS int LANGUAGE plpgsql AS $f$ "
                "BEGIN IF "
                "nextval('t_calls') <= %1 THEN RAISE EXCEPTION 'lost' USING ERRCODE = '40001'; END IF; RETURN 1; END "
                "$f$")
                .arg(failures));
        QString message;
        try {
            if (inAction) {
                onceMoreOnConflict(here, [&] {
                    WriteTransaction tx(here);
                    here.ExeSql(u("select pg_temp.t_conflict()"));
                    tx.commit();
                });
            } else {
                here.ExeSql(u("select pg_temp.t_conflict()"));
            }
        } catch (const DbError& e) {
            QCOMPARE(e.cause(), DbError::Cause::Conflict);
            message = e.message();
        }
        QCOMPARE(db.text(u("select last_value from t_calls")), QString::number(2));
        QCOMPARE(message.isEmpty(), failures == 1);
        if (failures > 1)
            QVERIFY2(message.startsWith(conflictMessage()), qPrintable(message));
    }

    // Statements that take a road the row triggers do not watch, or break a rule of the words.
    void plainStatementsRefused_data()
    {
        QTest::addColumn<QString>("only"); // the engine the road exists on; empty: both
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("refusal"); // a part of the message, "|" between alternatives
        const auto row = [](const char* tag, const char* only, const char* sql, const char* refusal) {
            QTest::newRow(tag) << u(only) << u(sql) << u(refusal);
        };
        row("REPLACE a customer with an open contract", "sqlite",
            "replace into \"客户信息\" (\"ID\", \"客户名称\") values (2, '别人')", "已有相同的记录");
        row("REPLACE a member type in use", "sqlite",
            "replace into \"会员类型信息\" (\"ID\", \"会员类型名称\", \"打折率\") values (1, 'x', 1)",
            "已有相同的记录");
        row("REPLACE onto a rented car's plate", "sqlite",
            "replace into \"车辆信息\" (\"车牌号码\") values ('京A12345')", "已有相同的记录");
        row("UPDATE OR REPLACE onto a rented car's plate", "sqlite",
            "update or replace \"车辆信息\" set \"车牌号码\" = '京A12345' where \"车牌号码\" = '京C33445'",
            "已有相同的记录");
        row("REPLACE a log row", "sqlite",
            "replace into \"操作日志\" (\"ID\", \"操作\") select \"ID\", 'x' from \"操作日志\" limit 1",
            "已有相同的记录|操作日志");
        row("TRUNCATE customers", "postgres", "truncate \"客户信息\"",
            "不能整表清空|cannot truncate a table referenced");
        row("TRUNCATE contracts", "postgres", "truncate \"汽车租赁信息\"",
            "不能整表清空|cannot truncate a table referenced");
        row("TRUNCATE the log", "postgres", "truncate \"操作日志\"", "操作日志不能修改或删除");
        row("a state with a blank", "",
            "update \"汽车租赁信息\" set \"合同状态\" = '出租 ' where \"合同状态\" = '出租' and \"车牌ID\" = "
            "'京A12345'",
            "合同状态只能是出租或归还|ck汽车租赁信息_合同状态");
        row("no state", "",
            "update \"汽车租赁信息\" set \"合同状态\" = null where \"合同状态\" = '出租' and \"车牌ID\" = '京A12345'",
            "合同状态只能是出租或归还|ck汽车租赁信息_合同状态");
        row("closed without a return date", "",
            "update \"汽车租赁信息\" set \"合同状态\" = '归还' where \"合同状态\" = '出租' and \"车牌ID\" = '京A12345'",
            "没有归还日期");
        row("a settled contract reopened", "",
            "update \"汽车租赁信息\" set \"合同状态\" = '出租' where \"ID\" = (select min(\"ID\") from "
            "\"汽车租赁信息\" "
            "where \"合同状态\" = '归还')",
            "已归还的合同不能再设为出租!");
        row("a contract number twice", "",
            "insert into \"汽车租赁信息\" (\"合同编号\", \"合同状态\", \"归还日期\") select \"合同编号\", '归还', "
            "\"租车时间\" from \"汽车租赁信息\" limit 1",
            "已有相同的记录|ux汽车租赁信息_合同编号");
        row("a plate twice", "", "insert into \"车辆信息\" (\"车牌号码\") values ('京C33445')",
            "已有相同的记录|ux车辆信息_车牌号码");
        row("a rented car renamed onto a free car's plate", "",
            "update \"车辆信息\" set \"车牌号码\" = '京C33445' where \"车牌号码\" = '京A12345'",
            "已有相同的记录|ux车辆信息_车牌号码");
        row("a place renamed onto a used name", "",
            "update \"车库信息\" set \"车库名称\" = 'A区01' where \"车库名称\" = 'A区02'",
            "已有相同的记录|ux车库信息_车库名称");
        row("an insurer renamed onto a used name", "",
            "update \"保险公司信息\" set \"保险公司\" = (select max(\"保险公司\") from \"保险公司信息\") where "
            "\"保险公司\" = (select min(\"保险公司\") from \"保险公司信息\")",
            "已有同名的保险公司, 不能改名!");
        row("a garage place given a plate no vehicle has", "",
            "update \"车库信息\" set \"车牌号\" = '京X0' where \"车牌号\" = ''", "没有这个车牌号码的车辆");
        row("a vehicle state that is no word of the office", "",
            "update \"车辆信息\" set \"汽车状态\" = '坏了' where \"车牌号码\" = '京C33445'",
            "汽车状态只能是正常、使用中或维修|ck车辆信息_汽车状态");
        row("a garage place named by a vehicle deleted", "", "delete from \"车库信息\" where \"车牌号\" = '京C33445'",
            "该车位正被车辆使用, 不能删除!");
    }
    void plainStatementsRefused()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, only);
        QFETCH(QString, sql);
        QFETCH(QString, refusal);
        if (!only.isEmpty() && only != engine)
            QSKIP("a road of the other engine");
        TestDatabase db(engine, true);
        gCurrentDb().ExeSql(QStringLiteral("insert into \"操作日志\" (\"操作\") values ('登录成功')"));
        const auto other = db.connect();
        const QString before = db.text(QStringLiteral("select count(*) from \"客户信息\"")) +
                               db.text(QStringLiteral("select count(*) from \"汽车租赁信息\""));
        const QString message = refusalOf(*other, sql);
        bool matched = false;
        for (const QString& part : refusal.split(QLatin1Char('|')))
            matched = matched || message.contains(part);
        QVERIFY2(matched, qPrintable(message.isEmpty() ? QStringLiteral("<accepted>") : message));
        QCOMPARE(db.text(QStringLiteral("select count(*) from \"客户信息\"")) +
                     db.text(QStringLiteral("select count(*) from \"汽车租赁信息\"")),
                 before);
        QCOMPARE(checkLines(gCurrentDb()), QStringList());
    }

    // A renamed customer's contracts take the new text; on the server, the contracts' checks run
    // for the open one only: a returned contract carried over cannot break a rule, and a
    // customer with thousands of them is renamed at once.
    void renamedCustomerChecksOnlyOpenContracts()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("postgres"))
            QSKIP("SQLite's triggers say so in their WHEN clauses");
        TestDatabase db(engine, true);
        const auto c = db.connect();
        const QString open =
            u("select count(*) from \"汽车租赁信息\" where \"客户ID\" like '王芳芳 %' and \"合同状态\" = ?");
        WriteTransaction t(*c);
        c->ExeSql(u("set local track_functions = 'pl'"));
        QCOMPARE(c->ExeSql(u("update \"客户信息\" set \"客户名称\" = '王芳芳' where \"ID\" = 2")), 1);
        QCOMPARE(c->OpenRecordset(open, {u("出租")}).number(0, 0), 1.0);
        QCOMPARE(c->OpenRecordset(open, {u("归还")}).number(0, 0), 1.0);
        // The vehicle of a contract moves with its state or plate only, as on SQLite.
        const std::pair<const char*, double> expected[] = {{"cr_contract_check", 1},
                                                           {"cr_fitness_contract", 1},
                                                           {"cr_contract_reservation_check", 1},
                                                           {"cr_contract_vehicle", 0}};
        for (const auto& [function, times] : expected) {
            const RecordSet calls = c->OpenRecordset(
                u("select coalesce(pg_stat_get_xact_function_calls(p.oid), 0) from pg_proc p where p.proname = ?"),
                {u(function)});
            QCOMPARE(calls.RecordCount(), 1);
            QVERIFY2(calls.number(0, 0) == times, function);
        }
        t.commit();
        QCOMPARE(checkLines(gCurrentDb()), QStringList());
    }

    // Renames carried over to the vehicles in the same statement.
    void renamesCarriedToVehicles_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("vehicleColumn");
        QTest::addColumn<QString>("newName");
        QTest::newRow("garage place")
            << u("update \"车库信息\" set \"车库名称\" = 'C区99' where \"车牌号\" = '京C33445'") << u("车位")
            << u("C区99");
        QTest::newRow("insurer")
            << u("update \"保险公司信息\" set \"保险公司\" = '新保险' where \"保险公司\" = (select "
                 "\"保险\" from \"车辆信息\" where \"车牌号码\" = '京C33445')")
            << u("保险") << u("新保险");
        QTest::newRow("dealer") << u("update \"销售商信息\" set \"销售商\" = '新车行' where \"销售商\" = (select "
                                     "\"销售商\" from \"车辆信息\" where \"车牌号码\" = '京C33445')")
                                << u("销售商") << u("新车行");
    }
    void renamesCarriedToVehicles()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, sql);
        QFETCH(QString, vehicleColumn);
        QFETCH(QString, newName);
        TestDatabase db(engine, true);
        QCOMPARE(db.connect()->ExeSql(sql), 1);
        QCOMPARE(db.text(QStringLiteral("select \"%1\" from \"车辆信息\" where \"车牌号码\" = ?").arg(vehicleColumn),
                         {u(kFree)}),
                 newName);
        QCOMPARE(checkLines(gCurrentDb()), QStringList());
        // A later plate change keeps the renamed place.
        db.connect()->ExeSql(QStringLiteral("update \"车辆信息\" set \"车牌号码\" = '京C99999' where \"车牌号码\" = ?"),
                             {u(kFree)});
        QCOMPARE(db.text(QStringLiteral("select g.\"车牌号\" from \"车库信息\" g join \"车辆信息\" v on v.\"车位\" = "
                                        "g.\"车库名称\" where v.\"车牌号码\" = '京C99999'")),
                 QStringLiteral("京C99999"));
        QCOMPARE(checkLines(gCurrentDb()), QStringList());
    }

    // A rule taken away by hand: found by the check, refused at sign-in, put back by upgrade.
    void droppedRuleFoundAndPutBack_data()
    {
        QTest::addColumn<QString>("only");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("line");
        const auto row = [](const char* tag, const char* only, const char* sql, const char* line) {
            QTest::newRow(tag) << u(only) << u(sql) << u(line);
        };
        row("DROP TRIGGER", "sqlite", "drop trigger \"cr_customer_delete_check\"",
            "缺少触发器 \"cr_customer_delete_check\"");
        row("DROP TRIGGER", "postgres", "drop trigger \"cr_customer_delete_check\" on \"客户信息\"",
            "缺少触发器 \"cr_customer_delete_check\"");
        row("DROP FUNCTION CASCADE", "postgres", "drop function \"cr_contract_check\"() cascade",
            "缺少函数 \"cr_contract_check\"");
        row("a function's body changed", "postgres",
            "create or replace function \"cr_customer_check\"() returns trigger language plpgsql as $$ begin return "
            "new; end $$",
            "函数 \"cr_customer_check\" 已被修改");
        row("DISABLE TRIGGER", "postgres", "alter table \"汽车租赁信息\" disable trigger \"cr_contract_check\"",
            "触发器 \"cr_contract_check\" 已被停用");
        row("a trigger without its WHEN, as an older version made it", "postgres",
            "drop trigger \"cr_fitness_contract\" on \"汽车租赁信息\"; create trigger \"cr_fitness_contract\" before "
            "insert or update on \"汽车租赁信息\" for each row execute function \"cr_fitness_contract\"()",
            "触发器 \"cr_fitness_contract\" 已被修改");
        row("DROP INDEX of one open contract", "", "drop index \"ux汽车租赁信息_出租车辆\"",
            "缺少索引 \"ux汽车租赁信息_出租车辆\"");
        row("DROP CONSTRAINT", "postgres", "alter table \"车辆信息\" drop constraint \"ck车辆信息_汽车状态\"",
            "缺少约束 \"ck车辆信息_汽车状态\"");
        row("a CHECK replaced by CHECK (true) under its own name", "postgres",
            "alter table \"客户资质\" drop constraint \"客户资质_禁止租车_check\"; alter table \"客户资质\" add "
            "constraint "
            "\"客户资质_禁止租车_check\" check (true)",
            "约束 \"客户资质_禁止租车_check\" 已被修改");
        row("a trigger remade with WHEN (false)", "postgres",
            "drop trigger \"cr_fitness_contract\" on \"汽车租赁信息\"; create trigger \"cr_fitness_contract\" before "
            "insert or update on \"汽车租赁信息\" for each row when (false) execute function \"cr_fitness_contract\"()",
            "触发器 \"cr_fitness_contract\" 已被修改");
        row("a foreign key dropped", "postgres", "alter table \"合同条款\" drop constraint \"合同条款_合同ID_fkey\"",
            "缺少约束 \"合同条款_合同ID_fkey\"");
        row("the one open contract's index remade on another column", "postgres",
            "drop index \"ux汽车租赁信息_出租车辆\"; create unique index \"ux汽车租赁信息_出租车辆\" on "
            "\"汽车租赁信息\" "
            "(\"合同编号\") where \"合同状态\" = '出租'",
            "索引 \"ux汽车租赁信息_出租车辆\" 已被修改");
        row("the bookings' exclusion constraint dropped", "postgres",
            "alter table \"预约信息\" drop constraint \"ex预约信息_不重叠\"", "缺少约束 \"ex预约信息_不重叠\"");
        row("the contracts' exclusion constraint dropped", "postgres",
            "alter table \"汽车租赁信息\" drop constraint \"ex汽车租赁信息_不重叠\"",
            "缺少约束 \"ex汽车租赁信息_不重叠\"");
        row("a foreign key's own triggers switched off", "postgres", "alter table \"合同条款\" disable trigger all",
            "外键 \"合同条款_合同ID_fkey\" 的内部触发器已被停用");
        row("a rule that swallows the log", "postgres",
            "create rule \"r_nothing\" as on insert to \"操作日志\" do instead nothing",
            "多余的规则 \"r_nothing\" (表 \"操作日志\", 描述中没有)");
        row("a policy", "postgres", "create policy \"p_none\" on \"客户信息\" using (false)",
            "多余的策略 \"p_none\" (表 \"客户信息\", 描述中没有)");
        row("a foreign trigger and its function", "postgres",
            "create function \"evil\"() returns trigger language plpgsql as $$ begin delete from \"汽车租赁信息\"; "
            "return "
            "new; end $$; create trigger \"evil\" after insert on \"操作日志\" for each row execute function "
            "\"evil\"()",
            "多余的触发器 \"evil\" (描述中没有)");
        row("a foreign trigger", "sqlite",
            "CREATE TRIGGER evil AFTER INSERT ON 操作日志 BEGIN DELETE FROM 汽车租赁信息; END",
            "多余的触发器 \"evil\" (描述中没有)");
        row("a foreign view", "", "create view \"v_all\" as select * from \"客户信息\"",
            "多余的视图 \"v_all\" (描述中没有)");
        row("a foreign index", "", "create index \"ix_extra\" on \"客户信息\" (\"电话\")",
            "多余的索引 \"ix_extra\" (描述中没有)");
        row("a trigger made again otherwise", "sqlite",
            "drop trigger \"cr_vehicle_delete_check\"; create trigger \"cr_vehicle_delete_check\" before delete on "
            "\"车辆信息\" begin select 1; end",
            "触发器 \"cr_vehicle_delete_check\" 已被修改");
    }
    void droppedRuleFoundAndPutBack()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, only);
        QFETCH(QString, sql);
        QFETCH(QString, line);
        if (!only.isEmpty() && only != engine)
            QSKIP("a rule of the other engine");
        TestDatabase db(engine, true, false);
        {
            clsCurrentDb hand(db.location(), clsCurrentDb::SchemaCheck::TablesOnly);
            hand.executeScript(sql);
            QVERIFY2(findSchemaDifferences(hand).contains(line), qPrintable(findSchemaDifferences(hand).join('\n')));
        }
        {
            clsCurrentDb refused(db.location());
            QVERIFY(!refused.isOpen());
            QVERIFY2(refused.openError().contains(QStringLiteral("carrental-db upgrade ") + db.location()),
                     qPrintable(refused.openError()));
            QVERIFY(refused.openError().contains(line));
        }
        {
            clsCurrentDb old(db.location(), clsCurrentDb::SchemaCheck::TablesOnly);
            QCOMPARE(upgradeSchema(old), newestSchemaVersion());
            QCOMPARE(checkLines(old), QStringList());
        }
        QVERIFY(clsCurrentDb(db.location()).isOpen());
    }

    // A rule made again with other blanks, quoting and case is the same rule.
    void retypedRuleIsTheSame()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("the server keeps its own text of a definition");
        TestDatabase db(engine, true, false);
        clsCurrentDb hand(db.location(), clsCurrentDb::SchemaCheck::TablesOnly);
        hand.executeScript(
            u("drop trigger \"cr_vehicle_delete_check\"; CREATE   TRIGGER [cr_vehicle_delete_check] "
              "before DELETE on `车辆信息` begin\n select raise(ABORT, '该车有未还车的合同, 不能删除!') "
              "where exists (select 1 from \"汽车租赁信息\" k where +k.\"合同状态\"='出租' and k.\"车牌ID\" = "
              "OLD.\"车牌号码\");\n end"));
        QCOMPARE(findSchemaDifferences(hand), QStringList());
    }

    // What check says besides: a version number that does not match the contents, and a
    // session for which the server's rules are switched off (also refused at sign-in).
    void checkSaysWhatItSees()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine, true, false);
        const auto run = [&] {
            QProcess p;
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(qEnvironmentVariable("CARRENTAL_TEST_TOOLS") + QStringLiteral("/carrental-db"),
                    {u("check"), db.location()});
            p.waitForFinished(120000);
            return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAll()));
        };
        {
            clsCurrentDb hand(db.location(), clsCurrentDb::SchemaCheck::TablesOnly);
            if (engine == QLatin1String("sqlite"))
                hand.executeScript(u("PRAGMA user_version = 5"));
            else
                hand.ExeSql(u("update \"数据库版本\" set \"版本\" = 5"));
        }
        auto [code, out] = run();
        QCOMPARE(code, 1);
        QVERIFY2(out.contains(u("数据库的版本号是 5, 内容却是第 %1 版").arg(newestSchemaVersion())), qPrintable(out));
        {
            clsCurrentDb old(db.location(), clsCurrentDb::SchemaCheck::TablesOnly);
            QCOMPARE(upgradeSchema(old), newestSchemaVersion());
        }
        QCOMPARE(run(), std::make_pair(0, QString()));
        if (engine != QLatin1String("postgres"))
            return;
        gCurrentDb().executeScript(u("DO $do$ BEGIN EXECUTE format('ALTER DATABASE %I SET session_replication_role = "
                                     "replica', current_database()); END $do$"));
        std::tie(code, out) = run();
        QCOMPARE(code, 1);
        QVERIFY2(out.contains(u("session_replication_role = replica")), qPrintable(out));
        clsCurrentDb refused(db.location());
        QVERIFY(!refused.isOpen());
        QVERIFY2(refused.openError().contains(u("session_replication_role")), qPrintable(refused.openError()));
    }

    // The command line: check finds the dropped rule and exits 1, upgrade puts it back and
    // says so, check then exits 0.
    void commandsFindAndPutBack()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine, true, false);
        const auto run = [&](const char* command) {
            QProcess p;
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(qEnvironmentVariable("CARRENTAL_TEST_TOOLS") + QStringLiteral("/carrental-db"),
                    {u(command), db.location()});
            p.waitForFinished(120000);
            return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAll()));
        };
        QCOMPARE(run("check"), std::make_pair(0, QString()));
        db.connect()->executeScript(QStringLiteral("drop index \"ux车辆信息_车牌号码\""));
        auto [code, out] = run("check");
        QCOMPARE(code, 1);
        QVERIFY2(out.contains(QStringLiteral("缺少索引 \"ux车辆信息_车牌号码\"")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("carrental-db upgrade")), qPrintable(out));
        std::tie(code, out) = run("upgrade");
        QCOMPARE(code, 0);
        QVERIFY2(out.contains(QStringLiteral("已恢复")), qPrintable(out));
        QCOMPARE(run("check"), std::make_pair(0, QString()));
    }

    // The check lists what the rules would refuse, in a database written before them.
    void checkListsRecordsTheRulesRefuse()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine, true);
        clsCurrentDb& here = gCurrentDb();
        writeWithoutRules(here, [&] {
            here.ExeSql(QStringLiteral("update \"客户信息\" set \"会员类型\" = '已删除' where \"ID\" = 3"));
            here.ExeSql(QStringLiteral("update \"汽车租赁信息\" set \"归还日期\" = null where \"ID\" = (select "
                                       "min(\"ID\") from \"汽车租赁信息\" where \"合同状态\" = '归还')"));
            here.ExeSql(QStringLiteral("update \"车辆信息\" set \"保险\" = '无此保险' where \"车牌号码\" = ?"),
                        {u(kFree)});
        });
        const QStringList lines = checkLines(here);
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines.filter(QStringLiteral("会员类型 \"已删除\" 不存在")).size() == 1, qPrintable(lines.join('\n')));
        QVERIFY2(lines.filter(QStringLiteral("没有归还日期")).size() == 1, qPrintable(lines.join('\n')));
        QVERIFY2(lines.filter(QStringLiteral("保险公司 \"无此保险\" 不存在")).size() == 1,
                 qPrintable(lines.join('\n')));
    }

    // sqlite3 .dump into a new file keeps tables and rules and loses the version number: the
    // upgrade recognises it and sets the number.
    void reloadedDumpUpgraded()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("a dump of the server keeps its version table");
        TestDatabase db(engine, true, false);
        const QString copy = QFileInfo(db.location()).absolutePath() + QStringLiteral("/new.db");
        QProcess dump;
        dump.setStandardOutputFile(copy + QStringLiteral(".sql"));
        dump.start(QStringLiteral("sqlite3"), {db.location(), QStringLiteral(".dump")});
        if (!dump.waitForStarted())
            QSKIP("no sqlite3 command");
        QVERIFY(dump.waitForFinished());
        QProcess load;
        load.setStandardInputFile(copy + QStringLiteral(".sql"));
        load.start(QStringLiteral("sqlite3"), {copy});
        QVERIFY(load.waitForFinished());
        QCOMPARE(load.exitCode(), 0);
        {
            clsCurrentDb reloaded(copy, clsCurrentDb::SchemaCheck::TablesOnly);
            QCOMPARE(schemaVersion(reloaded), 1);
            QCOMPARE(findSchemaDifferences(reloaded), QStringList());
        }
        QVERIFY(!clsCurrentDb(copy).isOpen());
        {
            clsCurrentDb reloaded(copy, clsCurrentDb::SchemaCheck::TablesOnly);
            QCOMPARE(upgradeSchema(reloaded), newestSchemaVersion());
            QCOMPARE(checkLines(reloaded), QStringList());
        }
        QVERIFY(clsCurrentDb(copy).isOpen());
    }
};

QTEST_GUILESS_MAIN(TestSchemaLinks)
#include "tst_schema_links.moc"
