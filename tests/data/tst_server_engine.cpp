// What the PostgreSQL engine must do to pass for the SQLite one: "?" placeholders, the same
// refusals, the same kinds for computed columns; and what only a server needs: a failed
// statement does not let its transaction commit, and a cut connection is made again.
#include "data/session.h"
#include "support/test_database.h"

#include <QTest>

class TestServerEngine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    // A "?" inside a quoted text, a quoted name or a comment is no placeholder.
    void placeholdersOutsideQuotesOnly()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine);
        const RecordSet rs = gCurrentDb().OpenRecordset(
            QStringLiteral("select 'a?''?' as \"q?\", ? as \"b\" /* ? */ , ? as \"c\" -- ?\n"),
            {7, QStringLiteral("x")});
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.field(0).name, QStringLiteral("q?"));
        QCOMPARE(rs.text(0, 0), QStringLiteral("a?'?"));
        QCOMPARE(rs.number(0, 1), 7.0);
        QCOMPARE(rs.text(0, 2), QStringLiteral("x"));
        try {
            gCurrentDb().OpenRecordset(QStringLiteral("select ?, ?"), {1});
            QFAIL("a missing value was not refused");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("参数个数不符: 语句需要 2 个, 给了 1 个"));
        }
    }

    // Computed columns read as the list filter expects: a joined text is a text, a count a
    // number; a bare date compares as midnight.
    void computedColumns()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine, true);
        const RecordSet rs = gCurrentDb().OpenRecordset(QStringLiteral(
            "select \"车牌号码\" || '/' || \"车辆名称\" as \"车\", count(*) as \"n\", sum(\"押金\") as \"s\" "
            "from \"车辆信息\" group by \"车牌号码\", \"车辆名称\" order by 1"));
        QVERIFY(rs.RecordCount() > 0);
        QCOMPARE(rs.field(0).kind, FieldKind::Text);
        QCOMPARE(rs.field(1).kind, FieldKind::Number);
        QCOMPARE(rs.field(2).kind, FieldKind::Number);
        const double all = db.scalar(QStringLiteral("select count(*) from \"汽车租赁信息\""));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from \"汽车租赁信息\" where \"租车时间\" >= ?"),
                           {QStringLiteral("1900-01-01")}),
                 all);
    }

    // The server would take these as dates or numbers; a SQLite database refuses them.
    void serverRefusesWhatSqliteRefuses_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        const auto row = [&](const char* column, const char* value) {
            QTest::newRow(value) << QString::fromUtf8(column) << QString::fromUtf8(value);
        };
        row("租车时间", "now");
        row("租车时间", "epoch");
        row("租车时间", "infinity");
        row("租车时间", "May 6 2024");
        row("租车时间", "2024-05-06 25:00:00");
        row("租车费用", "NaN");
        row("租车费用", "Infinity");
    }
    void serverRefusesWhatSqliteRefuses()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, column);
        QFETCH(QString, value);
        TestDatabase db(engine);
        QVERIFY_THROWS_EXCEPTION(
            DbError, gCurrentDb().ExeSql(QStringLiteral("insert into \"汽车租赁信息\" (\"%1\") values (?)").arg(column),
                                         {value}));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from \"汽车租赁信息\"")), 0.0);
    }

    // On the server a failed statement spoils its transaction: the commit says so instead of
    // reporting success, and nothing of it is stored.
    void failedStatementSpoilsTheCommit()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("postgres"))
            QSKIP("a PostgreSQL server's case");
        TestDatabase db(QStringLiteral("postgres"));
        clsCurrentDb& s = gCurrentDb();
        s.beginWrite();
        s.ExeSql(QStringLiteral("insert into \"租赁模式\" (\"租赁模式\") values (?)"), {QStringLiteral("年租")});
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 s.ExeSql(QStringLiteral("insert into \"汽车租赁信息\" (\"租车费用\") values (?)"),
                                          {QStringLiteral("abc")}));
        QVERIFY_THROWS_EXCEPTION(DbError, s.commit());
        QVERIFY(!s.inTransaction());
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from \"租赁模式\"")), 3.0);
        // The session goes on working.
        s.ExeSql(QStringLiteral("insert into \"租赁模式\" (\"租赁模式\") values (?)"), {QStringLiteral("年租")});
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from \"租赁模式\"")), 4.0);
    }

    // The server ends the session's connection (a restart, a network cut): the next list is
    // read on a new connection; a change whose fate is unknown is reported, not repeated.
    void cutConnectionIsMadeAgain()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("postgres"))
            QSKIP("a PostgreSQL server's case");
        TestDatabase db(QStringLiteral("postgres"));
        clsCurrentDb& s = gCurrentDb();
        const auto cut = [&] {
            const QString pid = s.OpenRecordset(QStringLiteral("select pg_backend_pid()")).text(0, 0);
            db.connect()->OpenRecordset(QStringLiteral("select pg_terminate_backend(?)"), {pid.toInt()});
        };
        cut();
        QCOMPARE(s.OpenRecordset(QStringLiteral("select count(*) from \"租赁模式\"")).number(0, 0), 3.0);
        cut();
        QVERIFY_THROWS_EXCEPTION(DbError, s.ExeSql(QStringLiteral("insert into \"租赁模式\" (\"租赁模式\") values (?)"),
                                                   {QStringLiteral("年租")}));
        s.ExeSql(QStringLiteral("insert into \"租赁模式\" (\"租赁模式\") values (?)"), {QStringLiteral("年租")});
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from \"租赁模式\"")), 4.0);
        cut();
        {
            WriteTransaction tx(s);
            s.ExeSql(QStringLiteral("insert into \"租赁模式\" (\"租赁模式\") values (?)"), {QStringLiteral("季租")});
            tx.commit();
        }
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from \"租赁模式\"")), 5.0);
    }
};

QTEST_GUILESS_MAIN(TestServerEngine)
#include "tst_server_engine.moc"
