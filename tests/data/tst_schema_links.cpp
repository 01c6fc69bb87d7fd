// Every link between records held by the database: when two workstations act at the same
// moment (the first holds its transaction open while the second acts), when a statement takes
// a road the row triggers do not watch, and when a rule itself is dropped or switched off. The
// check then finds nothing broken and every rule in place.
#include "schema_links_fixture.h"

using namespace schema_links;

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
        // Named by its papers and by its branch row, whichever rule the engine runs first.
        row("a car's ID changed", "", "update \"车辆信息\" set \"ID\" = 9999 where \"ID\" = 1",
            "车辆信息 的 ID 正被车辆");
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
};

QTEST_GUILESS_MAIN(TestSchemaLinks)
#include "tst_schema_links.moc"
