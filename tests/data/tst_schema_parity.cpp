// The same database on both engines: the grids show column names in table order and the list
// filter picks its condition by field kind, so tables and views must read alike on SQLite and
// on PostgreSQL.
#include "common/utilities.h"
#include "data/session.h"
#include "support/test_database.h"

#include <QTest>

namespace {

const char* const kRelations[] = {"车辆信息",    "管理员信息",   "会员类型信息", "客户信息", "汽车租赁信息",
                                  "销售商信息",  "保险公司信息", "车库信息",     "租赁模式", "DataString",
                                  "viw客户信息", "vFind",        "操作日志",     "客户资质", "车辆证件",
                                  "合同条款",    "预约信息"};

QString kindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Text:
        return QStringLiteral("text");
    case FieldKind::Number:
        return QStringLiteral("number");
    case FieldKind::Date:
        return QStringLiteral("date");
    case FieldKind::Other:
        return QStringLiteral("other");
    }
    return QString();
}

// "name:kind" of every field, in order.
QStringList describe(const RecordSet& rs)
{
    QStringList fields;
    for (int c = 0; c < rs.fieldCount(); ++c)
        fields << rs.field(c).name + QLatin1Char(':') + kindName(rs.field(c).kind);
    return fields;
}

// A password hash is salted afresh for every database.
QStringList rowTexts(const RecordSet& rs, int row)
{
    QStringList texts;
    for (int c = 0; c < rs.fieldCount(); ++c) {
        if (rs.field(c).name == QStringLiteral("密码"))
            texts << QStringLiteral("<hash>");
        else
            texts << (rs.isNull(row, c) ? QStringLiteral("<null>") : rs.text(row, c));
    }
    return texts;
}

} // namespace

class TestSchemaParity : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 30, 5)); });
    }
    void cleanupTestCase() { setClock({}); }
    void init()
    {
        if (!availableEngines().contains(QStringLiteral("postgres")))
            QSKIP("no PostgreSQL test server (CARRENTAL_TEST_PG)");
    }

    // Same fields, same order, same kinds, and the demo office reads the same on both.
    void relationsMatch_data()
    {
        QTest::addColumn<QString>("relation");
        for (const char* name : kRelations)
            QTest::newRow(name) << QString::fromUtf8(name);
    }
    void relationsMatch()
    {
        QFETCH(QString, relation);
        static TestDatabase sqlite(QStringLiteral("sqlite"), true, false);
        static TestDatabase postgres(QStringLiteral("postgres"), true, false);
        const QString sql = QStringLiteral("select * from \"%1\"").arg(relation);
        const RecordSet a = sqlite.connect()->OpenRecordset(sql);
        const RecordSet b = postgres.connect()->OpenRecordset(sql);
        QCOMPARE(describe(b), describe(a));
        QCOMPARE(b.RecordCount(), a.RecordCount());
        const RecordSet sa = sqlite.connect()->OpenRecordset(sql + QStringLiteral(" order by 1"));
        const RecordSet sb = postgres.connect()->OpenRecordset(sql + QStringLiteral(" order by 1"));
        for (int row = 0; row < sa.RecordCount(); ++row)
            QCOMPARE(rowTexts(sb, row), rowTexts(sa, row));
    }

    // Defaults, nulls and types of a row written with as little as possible.
    void defaultsMatch_data()
    {
        QTest::addColumn<QString>("relation");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        // Columns and values separated by "|": a contract is stored with a state.
        QTest::newRow("contract") << QStringLiteral("汽车租赁信息") << QStringLiteral("合同编号|合同状态|归还日期")
                                  << QStringLiteral("1|归还|2024-03-15 10:30:05");
        QTest::newRow("garage") << QStringLiteral("车库信息") << QStringLiteral("车库名称") << QStringLiteral("A-01");
        QTest::newRow("vehicle") << QStringLiteral("车辆信息") << QStringLiteral("车牌号码")
                                 << QStringLiteral("沪A0001");
        QTest::newRow("customer") << QStringLiteral("客户信息") << QStringLiteral("客户名称") << QStringLiteral("张三");
    }
    void defaultsMatch()
    {
        QFETCH(QString, relation);
        QFETCH(QString, column);
        QFETCH(QString, value);
        QList<QStringList> rows;
        for (const QString& engine : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
            TestDatabase db(engine);
            const QStringList columns = column.split(QLatin1Char('|'));
            QVariantList values;
            for (const QString& v : value.split(QLatin1Char('|')))
                values << v;
            gCurrentDb().ExeSql(QStringLiteral("insert into \"%1\" (\"%2\") values (%3)")
                                    .arg(relation, columns.join(QStringLiteral("\",\"")),
                                         QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                                values);
            const RecordSet rs = gCurrentDb().OpenRecordset(QStringLiteral("select * from \"%1\"").arg(relation));
            QCOMPARE(rs.RecordCount(), 1);
            rows << describe(rs) + rowTexts(rs, 0);
        }
        QCOMPARE(rows[1], rows[0]);
    }

    // The customer text of the view, the way contracts store it.
    void customerTextMatches()
    {
        QStringList texts;
        for (const QString& engine : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
            TestDatabase db(engine);
            gCurrentDb().ExeSql(
                QStringLiteral("insert into \"会员类型信息\" (\"会员类型名称\", \"打折率\") values (?, ?)"),
                {QStringLiteral("金卡"), 0.8});
            gCurrentDb().ExeSql(
                QStringLiteral(
                    "insert into \"客户信息\" (\"客户名称\", \"身份证号\", \"会员类型\") values (?, ?, ?), (?, ?, ?)"),
                {QStringLiteral("李四"), QStringLiteral("110101199001011234"), QStringLiteral("金卡"),
                 QStringLiteral("王五"), QVariant(), QVariant()});
            const RecordSet rs = gCurrentDb().OpenRecordset(
                QStringLiteral("select \"客户信息\", \"会员类型\", \"打折率\" from \"viw客户信息\" order by 1"));
            QCOMPARE(rs.RecordCount(), 2);
            texts << describe(rs).join(QLatin1Char(',')) + QLatin1Char('|') + rowTexts(rs, 0).join(QLatin1Char(',')) +
                         QLatin1Char('|') + rowTexts(rs, 1).join(QLatin1Char(','));
        }
        QCOMPARE(texts[1], texts[0]);
    }
};

QTEST_GUILESS_MAIN(TestSchemaParity)
#include "tst_schema_parity.moc"
