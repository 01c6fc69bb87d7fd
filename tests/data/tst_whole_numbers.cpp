// Columns of whole numbers take no fraction and no text that is no whole number, on either
// engine: every such column of the description, written in plain SQL and with bound values;
// and a database of the version before is brought to it by upgrade, which lists the fractions
// it had stored.
#include "data/integrity_check.h"
#include "data/schema_tables.h"
#include "data/schema_version.h"
#include "data/session.h"
#include "support/test_database.h"

#include <QProcess>
#include <QTest>
#include <map>
#include <memory>

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// The columns that name a row's key on the server keep INTEGER, whose assignment rounds a literal
// 7.5 to 8; every other whole number refuses it there too.
bool serverRoundsLiteral(schemadesc::Kind kind)
{
    return schemadesc::serverWholeNumberType(kind).isEmpty();
}

// Where one row of the table is: its key columns' names.
QStringList keyColumns(const schemadesc::Table& t)
{
    for (const schemadesc::Column& c : t.columns) {
        if (c.kind == schemadesc::Kind::Key || c.kind == schemadesc::Kind::ParentKey ||
            c.kind == schemadesc::Kind::TextKey)
            return {QString::fromUtf8(c.name)};
    }
    QStringList names;
    for (const QString& column : QString::fromUtf8(t.primaryKey).split(QLatin1Char(',')))
        names << QString(column).remove(QLatin1Char('"')).trimmed();
    return names;
}

QString refusalOf(clsCurrentDb& db, const QString& sql, const QVariantList& values)
{
    try {
        db.ExeSql(sql, values);
    } catch (const DbError& e) {
        return e.message();
    }
    return QString();
}

// The rows the demo office lacks: a booking, a count of failed sign-ins, a second branch with
// the one-way fees to and from it, and a transfer called off.
void addMissingRows(clsCurrentDb& db)
{
    db.ExeSql(u("insert into \"网点信息\" (\"网点名称\") values ('东站店')"));
    db.ExeSql(
        u("insert into \"异地还车费\" (\"取车网点ID\",\"还车网点ID\",\"费用\") select a.\"ID\", b.\"ID\", 100 from "
          "\"网点信息\" a, \"网点信息\" b where a.\"ID\" <> b.\"ID\""));
    db.ExeSql(
        u("insert into \"调车记录\" (\"车辆ID\",\"调出网点ID\",\"调入网点ID\",\"出发时间\") select v.\"ID\", "
          "vb.\"当前网点ID\", b.\"ID\", '2030-06-01 10:00:00' from \"车辆信息\" v join \"车辆网点\" vb on "
          "vb.\"车辆ID\" = v.\"ID\", \"网点信息\" b where v.\"车牌号码\" = '京C44556' and b.\"网点名称\" = '东站店'"));
    db.ExeSql(u("update \"调车记录\" set \"调车状态\" = '已取消'"));
    db.ExeSql(u("insert into \"预约信息\" (\"预约编号\",\"车牌ID\",\"客户ID\",\"取车时间\",\"还车时间\") select 'Y1', "
                "v.\"车牌号码\", c.\"客户信息\", '2030-06-10 10:00:00', '2030-06-12 10:00:00' from \"车辆信息\" v, "
                "\"viw客户信息\" c where v.\"车牌号码\" = '京C33445' and c.\"客户信息\" like '%#9'"));
    db.ExeSql(u("update \"预约信息\" set \"取车网点ID\" = (select min(\"ID\") from \"网点信息\"), \"还车网点ID\" = "
                "(select min(\"ID\") from \"网点信息\")"));
    db.ExeSql(u("insert into \"登录失败\" (\"名称\",\"失败次数\",\"等待到\") values ('admin', 2, 0)"));
}

} // namespace

class TestWholeNumbers : public QObject
{
    Q_OBJECT
    // One demo office per engine, shared by the cases: every case leaves its row as it found it.
    std::map<QString, std::unique_ptr<TestDatabase>> m_offices;

    TestDatabase& office(const QString& engine)
    {
        std::unique_ptr<TestDatabase>& db = m_offices[engine];
        if (!db) {
            db = std::make_unique<TestDatabase>(engine, true, false);
            addMissingRows(*db->connect());
        }
        return *db;
    }

private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void cleanupTestCase() { m_offices.clear(); }

    // For each whole-number column: its whole value is taken, the same plus a half is refused
    // as a literal, as a bound number and as a bound text, and so is a text that is no number.
    // The row keeps its value. The log takes no change of a row: its column is tried on a copy
    // of one, and its own key (INTEGER like every table's) is left to the others.
    void fractionRefused_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("key");
        QTest::addColumn<bool>("roundsLiteral");
        for (const schemadesc::Table& t : schemadesc::tables()) {
            for (const schemadesc::Column& c : t.columns) {
                if (!schemadesc::isWholeNumber(c.kind) ||
                    (QString::fromUtf8(t.alias) == QLatin1String("action_log") && c.kind == schemadesc::Kind::Key))
                    continue;
                QTest::newRow(QStringLiteral("%1.%2")
                                  .arg(QString::fromUtf8(t.name), QString::fromUtf8(c.name))
                                  .toUtf8()
                                  .constData())
                    << QString::fromUtf8(t.name) << QString::fromUtf8(c.name) << keyColumns(t)
                    << serverRoundsLiteral(c.kind);
            }
        }
    }
    void fractionRefused()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QStringList, key);
        QFETCH(bool, roundsLiteral);
        const auto db = office(engine).connect();
        QStringList keyNames, where;
        for (const QString& k : key) {
            keyNames << sqlName(k);
            where << QStringLiteral("%1 = ?").arg(sqlName(k));
        }
        const RecordSet row =
            db->OpenRecordset(QStringLiteral("select %1, %2 from %3 order by %2 limit 1")
                                  .arg(sqlName(column), keyNames.join(QLatin1Char(',')), sqlName(table)));
        QCOMPARE(row.RecordCount(), 1);
        const qint64 whole = row.isNull(0, 0) ? 7 : static_cast<qint64>(row.number(0, 0));
        QVariantList at;
        for (int k = 0; k < key.size(); ++k)
            at << (row.field(k + 1).kind == FieldKind::Number ? QVariant(row.number(0, k + 1))
                                                              : QVariant(row.text(0, k + 1)));
        // Written in place; into the log, which refuses every change, as a copy of the row.
        QString write = QStringLiteral("update %1 set %2 = %4 where %3")
                            .arg(sqlName(table), sqlName(column), where.join(QStringLiteral(" and ")));
        const auto tryWrite = [&](const QString& value, const QVariantList& bound) {
            return refusalOf(*db, QString(write).replace(QStringLiteral("%4"), value), bound + at);
        };
        if (!tryWrite(QString::number(whole), {}).isEmpty()) {
            const RecordSet columns =
                db->OpenRecordset(QStringLiteral("select * from %1 where 1 = 0").arg(sqlName(table)));
            QStringList names, values;
            for (int c = 0; c < columns.fieldCount(); ++c) {
                if (key.contains(columns.field(c).name))
                    continue;
                names << sqlName(columns.field(c).name);
                values << (columns.field(c).name == column ? QStringLiteral("%4") : sqlName(columns.field(c).name));
            }
            write = QStringLiteral("insert into %1 (%2) select %3 from %1 where %5")
                        .arg(sqlName(table), names.join(QLatin1Char(',')), values.join(QLatin1Char(',')))
                        .replace(QStringLiteral("%5"), where.join(QStringLiteral(" and ")));
            QCOMPARE(tryWrite(QString::number(whole), {}), QString());
        }
        const double fraction = double(whole) + 0.5;
        const QString fractionText = QString::number(fraction);
        if (!(roundsLiteral && engine == QLatin1String("postgres")))
            QVERIFY2(!tryWrite(fractionText, {}).isEmpty(), "a literal fraction");
        QVERIFY2(!tryWrite(QStringLiteral("?"), {fraction}).isEmpty(), "a bound fraction");
        QVERIFY2(!tryWrite(QStringLiteral("?"), {fractionText}).isEmpty(), "a bound text of a fraction");
        QVERIFY2(!tryWrite(QStringLiteral("?"), {QStringLiteral("%1x").arg(whole)}).isEmpty(), "a text");
        QCOMPARE(
            db->OpenRecordset(
                  QStringLiteral("select count(*) from %1 where %2 <> round(%2)").arg(sqlName(table), sqlName(column)))
                .number(0, 0),
            0.0);
    }

    // A version-7 database: no whole-number guard on SQLite, where a fraction was stored, and
    // INTEGER counts on the server. upgrade brings it to the description, lists the stored
    // fraction and goes on; check then passes once the record is mended, and the fraction is
    // refused from now on.
    void upgradeListsStoredFractions()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine, true, false);
        const bool sqlite = engine == QLatin1String("sqlite");
        {
            clsCurrentDb old(db.location(), clsCurrentDb::SchemaCheck::TablesOnly);
            if (sqlite) {
                for (const char* guard :
                     {"cr_sign_in_failures_whole_numbers_insert", "cr_sign_in_failures_whole_numbers_update",
                      "cr_action_log_whole_numbers_insert", "cr_action_log_whole_numbers_update",
                      "cr_reservation_whole_numbers_insert", "cr_reservation_whole_numbers_update"})
                    old.executeScript(QStringLiteral("DROP TRIGGER \"%1\"").arg(u(guard)));
                old.executeScript(u("insert into \"登录失败\" (\"名称\",\"失败次数\",\"等待到\") values ('admin', 2.5, "
                                    "0); PRAGMA user_version = 7"));
            } else {
                old.executeScript(
                    u("ALTER TABLE \"登录失败\" DROP CONSTRAINT \"登录失败_失败次数_check\";\n"
                      "ALTER TABLE \"登录失败\" ALTER COLUMN \"失败次数\" TYPE INTEGER;\n"
                      "ALTER TABLE \"合同条款\" DROP CONSTRAINT \"合同条款_出车油量_check\";\n"
                      "ALTER TABLE \"合同条款\" ALTER COLUMN \"出车油量\" TYPE INTEGER;\n"
                      "ALTER TABLE \"合同条款\" ADD CONSTRAINT \"合同条款_出车油量_check\" CHECK (\"出车油量\" "
                      "BETWEEN 0 AND 8);\n"
                      "UPDATE \"数据库版本\" SET \"版本\" = 7"));
                old.ExeSql(u("insert into \"登录失败\" (\"名称\",\"失败次数\",\"等待到\") values ('admin', 2.5, 0)"));
                QCOMPARE(old.OpenRecordset(u("select \"失败次数\" from \"登录失败\"")).number(0, 0), 3.0);
                const QStringList lines = findSchemaDifferences(old);
                QVERIFY2(lines.contains(u("表 \"登录失败\" 的列 \"失败次数\" 是 integer, 应为 numeric")),
                         qPrintable(lines.join('\n')));
                QVERIFY2(lines.contains(u("约束 \"合同条款_出车油量_check\" 已被修改")), qPrintable(lines.join('\n')));
            }
            QCOMPARE(schemaVersion(old), 7);
        }
        QVERIFY(!clsCurrentDb(db.location()).isOpen());
        const auto run = [&](const char* command) {
            QProcess p;
            p.start(qEnvironmentVariable("CARRENTAL_TEST_TOOLS") + QStringLiteral("/carrental-db"),
                    {u(command), db.location()});
            p.waitForFinished(120000);
            return std::make_tuple(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                                   QString::fromUtf8(p.readAllStandardError()));
        };
        auto [code, out, err] = run("upgrade");
        QCOMPARE(code, 0);
        QVERIFY2(out.contains(u("升级到第 %1 版").arg(newestSchemaVersion())), qPrintable(out));
        const QString stored = u("登录失败 (名称 admin, 工作站 *): 失败次数 是 \"2.5\", 不是整数");
        QCOMPARE(err.contains(stored), sqlite);
        {
            clsCurrentDb upgraded(db.location());
            QVERIFY2(upgraded.isOpen(), qPrintable(upgraded.openError()));
            QCOMPARE(findSchemaDifferences(upgraded), QStringList());
            QCOMPARE(findBrokenRecords(upgraded), sqlite ? QStringList{stored} : QStringList());
            upgraded.ExeSql(u("update \"登录失败\" set \"失败次数\" = 3"));
            QVERIFY(!refusalOf(upgraded, u("update \"登录失败\" set \"失败次数\" = 3.5"), {}).isEmpty());
            QVERIFY(!refusalOf(upgraded, u("update \"合同条款\" set \"出车油量\" = 7.5"), {}).isEmpty());
        }
        std::tie(code, out, err) = run("check");
        QCOMPARE(code, 0);
        QCOMPARE(out + err, QString());
    }
};

QTEST_GUILESS_MAIN(TestWholeNumbers)
#include "tst_whole_numbers.moc"
