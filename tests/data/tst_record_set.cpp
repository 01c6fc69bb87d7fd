// The record set as the windows read it, on a real database file (and on PostgreSQL when the
// test server is there).
#include "data/session.h"
#include "support/test_database.h"

#include <QTest>

class TestRecordSet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void fieldKinds()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine, true);
        const RecordSet rs =
            gCurrentDb().OpenRecordset(QStringLiteral("select * from \"汽车租赁信息\" order by \"ID\""));
        QVERIFY(rs.RecordCount() > 0);
        const auto kindOf = [&](const char* name) { return rs.field(rs.fieldIndex(QString::fromUtf8(name))).kind; };
        QCOMPARE(rs.field(0).name, QStringLiteral("ID"));
        QCOMPARE(kindOf("ID"), FieldKind::Number);
        QCOMPARE(kindOf("合同编号"), FieldKind::Text);
        QCOMPARE(kindOf("租车时间"), FieldKind::Date);
        QCOMPARE(kindOf("租车费用"), FieldKind::Number);
        QCOMPARE(kindOf("备注"), FieldKind::Other);
        // An open contract has no return date and no actual fee: nulls stay null.
        const RecordSet open = gCurrentDb().OpenRecordset(
            QStringLiteral(
                "select \"归还日期\", \"实际租车费用\", \"加油费\" from \"汽车租赁信息\" where \"合同状态\"=?"),
            {QStringLiteral("出租")});
        QVERIFY(open.RecordCount() > 0);
        QVERIFY(open.isNull(0, 0));
        QVERIFY(open.isNull(0, 1));
        QCOMPARE(open.text(0, 1), QString());
        QVERIFY(!open.isNull(0, 2));
        QCOMPARE(open.number(0, 2), 0.0);
        QCOMPARE(open.field(0).kind, FieldKind::Date);
        QCOMPARE(open.field(1).kind, FieldKind::Number);
    }

    // A list that is read again lets go of its old rows once the database has accepted the
    // query: the hook runs once before the rows are read, never for a refused statement. A
    // statement that fails part way through its rows throws, and the session goes on working.
    void beforeRows()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine);
        int calls = 0;
        const auto count = [&] { ++calls; };
        const RecordSet modes = gCurrentDb().OpenRecordset(QStringLiteral("select * from \"租赁模式\""), {}, count);
        QCOMPARE(modes.RecordCount(), 3);
        QCOMPARE(calls, 1);

        calls = 0;
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 gCurrentDb().OpenRecordset(QStringLiteral("select * from \"没有的表\""), {}, count));
        QCOMPARE(calls, 0);

        // The fifth row cannot be computed: an integer overflow, a division by zero.
        const QString failsAtRowFive =
            db.engine() == EngineKind::Sqlite
                ? QStringLiteral("with recursive g(x) as (select 1 union all select x + 1 from g where x < 10) "
                                 "select case when x < 5 then x else abs(-9223372036854775807 - 1) end from g")
                : QStringLiteral("select case when g < 5 then g else 1 / (g - g) end from generate_series(1, 10) g");
        calls = 0;
        QVERIFY_THROWS_EXCEPTION(DbError, gCurrentDb().OpenRecordset(failsAtRowFive, {}, count));
        QCOMPARE(calls, 1);
        const RecordSet after = gCurrentDb().OpenRecordset(
            QStringLiteral("select count(*) from \"租赁模式\" where \"租赁模式\" <> ?"), {QStringLiteral("日租")});
        QCOMPARE(after.number(0, 0), 2.0);
    }

    void valuesRoundTrip()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine);
        const QString name = QStringLiteral("O'Brien; 张三");
        gCurrentDb().ExeSql(QStringLiteral("insert into \"会员类型信息\" (\"会员类型名称\", \"打折率\") values (?, ?)"),
                            {name, QStringLiteral("0.85")});
        const RecordSet rs = gCurrentDb().OpenRecordset(
            QStringLiteral("select * from \"会员类型信息\" where \"会员类型名称\" = ?;"), {name});
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.text(0, QStringLiteral("会员类型名称")), name);
        QCOMPARE(rs.number(0, rs.fieldIndex(QStringLiteral("打折率"))), 0.85);
        QCOMPARE(rs.text(0, QStringLiteral("打折率")), QStringLiteral("0.85"));
        gCurrentDb().ExeSql(QStringLiteral("insert into \"汽车租赁信息\" (\"合同编号\", \"租车时间\", \"合同状态\", "
                                           "\"归还日期\") values (?, ?, '归还', '2008-05-02 10:00:00')"),
                            {QStringLiteral("1"), QStringLiteral("2008-05-01 14:05:09")});
        QCOMPARE(db.text(QStringLiteral("select \"租车时间\" from \"汽车租赁信息\" where \"合同编号\"=?"),
                         {QStringLiteral("1")}),
                 QStringLiteral("2008-05-01 14:05:09"));
    }

    // A list takes one record's fresh values in place: a longer or shorter text, a null, a row
    // leaving the list and one added leave every other row's values where they were.
    void rowsChangedInPlace()
    {
        const auto make = [] {
            RecordSet rs;
            rs.addField(QStringLiteral("ID"), FieldKind::Number);
            rs.addField(QStringLiteral("名称"), FieldKind::Text);
            rs.addField(QStringLiteral("时间"), FieldKind::Date);
            return rs;
        };
        const auto add = [](RecordSet& rs, double id, const QVariant& name, qint64 at) {
            rs.appendNumber(0, id);
            if (name.isNull())
                rs.appendNull(1);
            else
                rs.appendText(1, name.toString());
            if (at < 0)
                rs.appendNull(2);
            else
                rs.appendDate(2, at);
            rs.endRow();
        };
        const auto rows = [](const RecordSet& rs) {
            QStringList out;
            for (int r = 0; r < rs.RecordCount(); ++r) {
                out << QStringLiteral("%1|%2|%3|%4")
                           .arg(rs.text(r, 0), rs.isNull(r, 1) ? QStringLiteral("null") : rs.text(r, 1),
                                rs.isNull(r, 2) ? QStringLiteral("null") : QString::number(rs.dateKey(r, 2)))
                           .arg(rs.utf8(r, 1).size());
            }
            return out;
        };
        RecordSet list = make();
        add(list, 1, QStringLiteral("甲"), 100);
        add(list, 2, QVariant(), 200);
        add(list, 3, QStringLiteral("丙丙"), -1);
        RecordSet fresh = make();
        add(fresh, 1, QStringLiteral("北京华信科技有限公司"), -1);
        add(fresh, 2, QStringLiteral("乙"), 250);
        add(fresh, 9, QVariant(), 900);

        list.setRow(0, fresh, 0);
        QCOMPARE(rows(list), QStringList({QStringLiteral("1|北京华信科技有限公司|null|30"),
                                          QStringLiteral("2|null|200|0"), QStringLiteral("3|丙丙|null|6")}));
        list.setRow(1, fresh, 1);
        list.setRow(0, fresh, 2);
        QCOMPARE(rows(list), QStringList({QStringLiteral("9|null|900|0"), QStringLiteral("2|乙|250|3"),
                                          QStringLiteral("3|丙丙|null|6")}));
        list.removeRow(1);
        list.appendRow(fresh, 0);
        QCOMPARE(rows(list), QStringList({QStringLiteral("9|null|900|0"), QStringLiteral("3|丙丙|null|6"),
                                          QStringLiteral("1|北京华信科技有限公司|null|30")}));
        list.removeRow(2);
        list.removeRow(0);
        QCOMPARE(rows(list), QStringList({QStringLiteral("3|丙丙|null|6")}));
    }

    // The engine refuses what a column cannot hold; NULL still passes.
    void refusesBadValues_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        const auto row = [&](const char* tag, const char* column, const char* value, bool ok) {
            QTest::newRow(tag) << QString::fromUtf8(column) << QString::fromUtf8(value) << ok;
        };
        row("number ok", "租车费用", "150.5", true);
        row("number 1.2.3", "租车费用", "1.2.3", false);
        row("number empty", "租车费用", "", false);
        row("number minus", "租车费用", "-", false);
        row("date ok", "租车时间", "2024-02-29 23:59:59", true);
        row("date 30 Feb", "租车时间", "2024-02-30 00:00:00", false);
        row("date text", "租车时间", "tomorrow", false);
    }
    void refusesBadValues()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        TestDatabase db(engine);
        bool ok = true;
        try {
            gCurrentDb().ExeSql(
                QStringLiteral("insert into \"汽车租赁信息\" (\"%1\", \"合同状态\", \"归还日期\") values (?, '归还', "
                               "'2024-03-01 10:00:00')")
                    .arg(column),
                {value});
        } catch (const DbError& e) {
            ok = false;
            QVERIFY(!e.message().isEmpty());
        }
        QCOMPARE(ok, accepted);
        gCurrentDb().ExeSql(
            QStringLiteral("insert into \"汽车租赁信息\" (\"%1\", \"合同状态\", \"归还日期\") values (?, '归还', "
                           "'2024-03-01 10:00:00')")
                .arg(column),
            {QVariant()});
    }
};

QTEST_GUILESS_MAIN(TestRecordSet)
#include "tst_record_set.moc"
