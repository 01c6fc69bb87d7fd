// The links between records after renames, and the rules themselves: a rule dropped or
// retyped by hand is found by the check and put back by upgrade, on every engine.
#include "schema_links_fixture.h"

using namespace schema_links;

class TestSchemaLinksCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }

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

QTEST_GUILESS_MAIN(TestSchemaLinksCheck)
#include "tst_schema_links_check.moc"
