// The record set as the windows read it, on a real database file (and on PostgreSQL when the
// test server is there).
#include "data/session.h"
#include "support/test_database.h"

#include <QTest>
#include <utility>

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

    // Rows past one segment, built a row at a time, taken over a segment at a time, cut back and
    // changed in place, read back as they went in; a column of nulls takes the kind of the
    // values that follow (a computed column), also across record sets.
    void segments()
    {
        const int rows = 2 * RecordSet::kSegmentRows + 123;
        const auto made = [](int from, int to) {
            RecordSet rs;
            rs.addField(QStringLiteral("n"), FieldKind::Number);
            rs.addField(QStringLiteral("t"), FieldKind::Text);
            rs.addField(QStringLiteral("d"), FieldKind::Date);
            rs.addField(QStringLiteral("late"), FieldKind::Text);
            for (int r = from; r < to; ++r) {
                rs.appendNumber(0, r);
                if (r % 7 == 0)
                    rs.appendNull(1);
                else
                    rs.appendText(1, QStringLiteral("行%1").arg(r));
                rs.appendDate(2, 1700000000 + r);
                if (r < RecordSet::kSegmentRows + 5)
                    rs.appendNull(3);
                else {
                    rs.setFieldKind(3, FieldKind::Number);
                    rs.appendNumber(3, -r);
                }
                rs.endRow();
            }
            return rs;
        };
        const auto same = [&](const RecordSet& rs, int count) {
            QCOMPARE(rs.RecordCount(), count);
            for (int r = 0; r < count; ++r) {
                QCOMPARE(rs.number(r, 0), double(r));
                QCOMPARE(rs.isNull(r, 1), r % 7 == 0);
                if (r % 7)
                    QCOMPARE(rs.text(r, 1), QStringLiteral("行%1").arg(r));
                QCOMPARE(rs.dateKey(r, 2), qint64(1700000000 + r));
                QCOMPARE(rs.isNull(r, 3), r < RecordSet::kSegmentRows + 5);
            }
            if (count > RecordSet::kSegmentRows + 5)
                QCOMPARE(rs.field(3).kind, FieldKind::Number);
        };
        const RecordSet whole = made(0, rows);
        same(whole, rows);
        // A segment at a time: taken over; an odd start: copied. Its late column is still all nulls
        // in the first part, numbers in the second.
        for (const int cut : {RecordSet::kSegmentRows, RecordSet::kSegmentRows + 3}) {
            RecordSet joined = made(0, cut);
            joined.appendRecords(made(cut, rows));
            same(joined, rows);
        }
        // An early look at a segment, then the whole of it.
        RecordSet looked = made(0, RecordSet::kSegmentRows);
        looked.appendRecords(made(RecordSet::kSegmentRows, RecordSet::kSegmentRows + 10));
        looked.truncate(RecordSet::kSegmentRows);
        looked.appendRecords(made(RecordSet::kSegmentRows, rows));
        same(looked, rows);
        RecordSet copy = whole;
        copy.truncate(RecordSet::kSegmentRows + 1);
        same(copy, RecordSet::kSegmentRows + 1);
        same(whole, rows);
        // A row taken out of the first segment: the rows after it move up across segments.
        RecordSet removed = whole;
        removed.removeRow(5);
        QCOMPARE(removed.RecordCount(), rows - 1);
        for (int r = 0; r < rows - 1; ++r) {
            const int was = r < 5 ? r : r + 1;
            QCOMPARE(removed.number(r, 0), double(was));
            QCOMPARE(removed.text(r, 1), was % 7 ? QStringLiteral("行%1").arg(was) : QString());
            QCOMPARE(removed.isNull(r, 3), was < RecordSet::kSegmentRows + 5);
        }
        // A row replaced in place in the last segment.
        RecordSet changed = whole;
        changed.setRow(rows - 2, whole, 1);
        QCOMPARE(changed.text(rows - 2, 1), QStringLiteral("行1"));
        QCOMPARE(changed.text(rows - 1, 1), QStringLiteral("行%1").arg(rows - 1));
        // Full segments keep little spare room: the store is close to the values it holds, with
        // at most the room of one segment not yet full.
        size_t values = 0;
        for (int r = 0; r < rows; ++r)
            values += 8 + 8 + 8 + (whole.isNull(r, 1) ? 0 : whole.utf8(r, 1).size() + 4);
        const size_t segmentRoom = RecordSet::kSegmentRows * (8 + 8 + 4 + 8 + 1) + 20000;
        QVERIFY2(whole.storageBytes() < values * 1.15 + segmentRoom, qPrintable(QString::number(whole.storageBytes())));
    }

    // A long result read a segment at a time, each taken away as it is read, adds up to the
    // whole; a read told to stop stops.
    void readInSegments()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine, true);
        const QString sql = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < "
                                           "10000) select n.i as \"i\", r.\"合同编号\" from n, \"汽车租赁信息\" r "
                                           "where r.\"ID\" = (select min(\"ID\") from \"汽车租赁信息\") order by n.i");
        const RecordSet whole = gCurrentDb().OpenRecordset(sql);
        QCOMPARE(whole.RecordCount(), 10000);
        RecordSet rows;
        RecordSet taken;
        gCurrentDb().readRows(sql, {}, rows, [&] {
            if (rows.RecordCount() == RecordSet::kSegmentRows) {
                if (taken.fieldCount() == 0)
                    taken = rows.emptyLike();
                taken.appendRecords(std::exchange(rows, rows.emptyLike()));
            }
            return true;
        });
        taken.appendRecords(std::move(rows));
        QCOMPARE(taken.RecordCount(), 10000);
        for (int r = 0; r < 10000; r += 997) {
            QCOMPARE(taken.number(r, 0), whole.number(r, 0));
            QCOMPARE(taken.text(r, 1), whole.text(r, 1));
        }
        int seen = 0;
        RecordSet stopped;
        gCurrentDb().readRows(sql, {}, stopped, [&] { return ++seen < 100; });
        QCOMPARE(stopped.RecordCount(), 100);
        // The connection is ready for the next statement.
        QCOMPARE(gCurrentDb().OpenRecordset(sql).RecordCount(), 10000);
    }
};

QTEST_GUILESS_MAIN(TestRecordSet)
#include "tst_record_set.moc"
