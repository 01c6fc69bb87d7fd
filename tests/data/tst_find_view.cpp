// The query window's view of joins reads exactly as the view of one look-up per column did,
// on an office with the awkward records a real one gathers: contracts whose vehicle or
// customer is gone, two vehicles on one plate, a renamed plate, customers with the same name
// and card, texts that only look like a customer's.
#include "data/find_view.h"
#include "data/schema.h"
#include "data/schema_version.h"
#include "data/session.h"
#include "support/test_database.h"

#include <QTest>

namespace {

// The indexes a store action looks its rows up by, which the upgrade makes again.
const QString kLookupIndexes[] = {QStringLiteral("ux汽车租赁信息_合同编号"), QStringLiteral("ix客户信息_会员类型")};

// The view as it was: a correlated look-up for each vehicle and customer column.
QString lookupPerColumnView()
{
    const QString customer = customerTextOf(QStringLiteral("c"));
    const QString vehicle = QStringLiteral("(SELECT v.\"%1\" FROM \"车辆信息\" v WHERE v.\"车牌号码\" = r.\"车牌ID\" "
                                           "ORDER BY v.\"ID\" LIMIT 1) AS \"%1\"");
    const QString person = QStringLiteral("(SELECT c.\"%1\" FROM \"客户信息\" c WHERE %2 = (r.\"客户ID\" || '') "
                                          "ORDER BY c.\"ID\" LIMIT 1) AS \"%1\"");
    return QStringLiteral("CREATE VIEW \"vFindBefore\" AS SELECT r.\"ID\" AS \"ID\", r.\"合同编号\" AS \"合同编号\", "
                          "r.\"合同状态\" AS \"合同状态\", r.\"车牌ID\" AS \"车牌号码\", ") +
           vehicle.arg(QStringLiteral("车辆名称")) + QStringLiteral(", ") + vehicle.arg(QStringLiteral("车辆类型")) +
           QStringLiteral(", ") + vehicle.arg(QStringLiteral("车辆颜色")) +
           QStringLiteral(", r.\"客户ID\" AS \"客户信息\", ") + person.arg(QStringLiteral("客户名称"), customer) +
           QStringLiteral(", ") + person.arg(QStringLiteral("电话"), customer) + QStringLiteral(", ") +
           person.arg(QStringLiteral("会员类型"), customer) +
           QStringLiteral(", r.\"租赁模式\" AS \"租赁模式\", r.\"租车时间\" AS \"租车时间\", "
                          "r.\"还车时间\" AS \"还车时间\", r.\"归还日期\" AS \"归还日期\", "
                          "r.\"证件是否齐全\" AS \"证件是否齐全\", r.\"租车费用\" AS \"租车费用\", "
                          "r.\"实收押金费用\" AS \"实收押金费用\", r.\"实际租车费用\" AS \"实际租车费用\", "
                          "r.\"超时时间\" AS \"超时时间\", r.\"加油费\" AS \"加油费\", r.\"罚单\" AS \"罚单\", "
                          "r.\"维修费用\" AS \"维修费用\", r.\"其它费用\" AS \"其它费用\", r.\"备注\" AS \"备注\" "
                          "FROM \"汽车租赁信息\" r");
}

void addVehicle(clsCurrentDb& db, const QVariant& plate, const QString& name, const QString& colour)
{
    db.ExeSql(
        QStringLiteral("insert into \"车辆信息\" (\"车牌号码\",\"车辆名称\",\"车辆类型\",\"车辆颜色\",\"汽车状态\","
                       "\"日租金\") values (?,?,?,?,?,?)"),
        {plate, name, QStringLiteral("轿车"), colour, QStringLiteral("正常"), 200});
}

qint64 addCustomer(clsCurrentDb& db, const QVariant& name, const QVariant& card, const QString& phone)
{
    db.ExeSql(
        QStringLiteral("insert into \"客户信息\" (\"客户名称\",\"身份证号\",\"电话\",\"会员类型\") values (?,?,?,?)"),
        {name, card, phone, QStringLiteral("普通会员")});
    return static_cast<qint64>(db.OpenRecordset(QStringLiteral("select max(\"ID\") from \"客户信息\"")).number(0, 0));
}

QString textOf(clsCurrentDb& db, qint64 customer)
{
    return db
        .OpenRecordset(
            QStringLiteral("select %1 from \"客户信息\" c where c.\"ID\"=?").arg(customerTextOf(QStringLiteral("c"))),
            {customer})
        .text(0, 0);
}

// Each contract a week after the one before, as one car's contracts follow one another.
void addContract(clsCurrentDb& db, const QString& number, const QVariant& plate, const QVariant& customer,
                 const QString& state)
{
    static int made = 0;
    const QDateTime start = QDateTime(QDate(2024, 3, 1), QTime(9, 0)).addDays(7 * made++);
    const auto at = [&](qint64 seconds) {
        return start.addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    };
    db.ExeSql(
        QStringLiteral("insert into \"汽车租赁信息\" (\"合同编号\",\"车牌ID\",\"客户ID\",\"租赁模式\",\"租车时间\","
                       "\"还车时间\",\"租车费用\",\"合同状态\",\"备注\",\"归还日期\") values (?,?,?,?,?,?,?,?,?,?)"),
        {number, plate, customer, QStringLiteral("日租"), at(0), at(3 * 86400), 600, state, QStringLiteral("同一备注"),
         state == QStringLiteral("归还") ? QVariant(at(3 * 86400 + 3600)) : QVariant(QMetaType(QMetaType::QString))});
}

void fillAwkwardOffice(clsCurrentDb& db)
{
    WriteTransaction tx(db);
    db.ExeSql(
        QStringLiteral("insert into \"会员类型信息\" (\"会员类型名称\",\"打折率\") select '普通会员', 1 where not "
                       "exists (select 1 from \"会员类型信息\" where \"会员类型名称\" = '普通会员')"));
    addVehicle(db, QStringLiteral("京A10001"), QStringLiteral("帕萨特"), QStringLiteral("黑色"));
    addVehicle(db, QStringLiteral("京B20002"), QStringLiteral("雅阁"), QStringLiteral("银色")); // renamed below
    addVehicle(db, QStringLiteral("京C30003"), QStringLiteral("奇骏"), QStringLiteral("黑色"));
    addVehicle(db, QVariant(QMetaType(QMetaType::QString)), QStringLiteral("无牌"), QStringLiteral("红色"));
    const qint64 first =
        addCustomer(db, QStringLiteral("张伟"), QStringLiteral("110101199001011234"), QStringLiteral("13800000001"));
    const qint64 twin = addCustomer(db, QStringLiteral("张伟"), QStringLiteral("110101199001011234"),
                                    QStringLiteral("13800000002")); // the same name and card
    const qint64 noCard =
        addCustomer(db, QStringLiteral("李娜"), QVariant(QMetaType(QMetaType::QString)), QStringLiteral("13800000003"));
    const qint64 hash = addCustomer(db, QStringLiteral("王 #1"), QStringLiteral("#2"), QStringLiteral("13800000004"));
    const QVariant none(QMetaType(QMetaType::QString));
    addContract(db, QStringLiteral("C01"), QStringLiteral("京A10001"), textOf(db, first), QStringLiteral("归还"));
    addContract(db, QStringLiteral("C02"), QStringLiteral("京A10001"), textOf(db, twin), QStringLiteral("归还"));
    addContract(db, QStringLiteral("C03"), QStringLiteral("京B20002"), textOf(db, noCard), QStringLiteral("归还"));
    addContract(db, QStringLiteral("C04"), QStringLiteral("京C30003"), textOf(db, hash), QStringLiteral("出租"));
    addContract(db, QStringLiteral("C05"), QStringLiteral("京Z99999"), textOf(db, first), QStringLiteral("归还"));
    addContract(db, QStringLiteral("C06"), none, none, QStringLiteral("归还"));
    // Texts that look like a customer's but name none: a wrong name before a real key, a key
    // that no customer has, the tail of another's text.
    addContract(db, QStringLiteral("C07"), QStringLiteral("京B20002"), QStringLiteral("赵六 110101199001011234 #1"),
                QStringLiteral("归还"));
    addContract(db, QStringLiteral("C08"), QStringLiteral("京A10001"), QStringLiteral("张伟 110101199001011234 #999"),
                QStringLiteral("归还"));
    addContract(db, QStringLiteral("C08b"), QStringLiteral("京A10001"), QStringLiteral("#2 #4"),
                QStringLiteral("归还"));
    addContract(db, QStringLiteral("C09"), QStringLiteral(""), QStringLiteral(""), QStringLiteral("归还"));
    // A renamed plate: its contracts follow the vehicle; a renamed customer likewise.
    db.ExeSql(QStringLiteral("update \"车辆信息\" set \"车牌号码\"=? where \"车牌号码\"=?"),
              {QStringLiteral("京B20099"), QStringLiteral("京B20002")});
    db.ExeSql(QStringLiteral("update \"客户信息\" set \"客户名称\"=? where \"ID\"=?"),
              {QStringLiteral("李丽"), noCard});
    // A customer and a vehicle deleted after their contracts were returned.
    const qint64 gone =
        addCustomer(db, QStringLiteral("周杰"), QStringLiteral("110101198001011111"), QStringLiteral("13800000005"));
    addVehicle(db, QStringLiteral("京D40004"), QStringLiteral("汉兰达"), QStringLiteral("蓝色"));
    addContract(db, QStringLiteral("C10"), QStringLiteral("京D40004"), textOf(db, gone), QStringLiteral("归还"));
    db.ExeSql(QStringLiteral("delete from \"客户信息\" where \"ID\"=?"), {gone});
    db.ExeSql(QStringLiteral("delete from \"车辆信息\" where \"车牌号码\"=?"), {QStringLiteral("京D40004")});
    tx.commit();
}

QStringList rowsOf(clsCurrentDb& db, const QString& sql)
{
    const RecordSet rs = db.OpenRecordset(sql);
    QStringList rows;
    QStringList fields;
    for (int c = 0; c < rs.fieldCount(); ++c)
        fields << rs.field(c).name + QLatin1Char(':') + QString::number(static_cast<int>(rs.field(c).kind));
    rows << fields.join(QLatin1Char('|'));
    for (int r = 0; r < rs.RecordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < rs.fieldCount(); ++c)
            cells << (rs.isNull(r, c) ? QStringLiteral("<null>") : rs.text(r, c));
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class TestFindView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }

    void readsAsTheLookUpsDid()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase test(engine);
        clsCurrentDb& db = gCurrentDb();
        fillAwkwardOffice(db);
        db.executeScript(lookupPerColumnView());
        for (const char* order : {" order by \"ID\"", " order by \"合同编号\", \"客户信息\" desc, \"ID\""}) {
            const QStringList before = rowsOf(db, QStringLiteral("select * from \"vFindBefore\"") + order);
            const QStringList after = rowsOf(db, QStringLiteral("select * from \"vFind\"") + order);
            QCOMPARE(after, before);
            QCOMPARE(after.size(), 12); // the header and eleven contracts
        }
        // The list reads the view unordered: on SQLite both come in the contracts' order.
        if (db.engine() == EngineKind::Sqlite)
            QCOMPARE(rowsOf(db, QStringLiteral("select * from \"vFind\"")),
                     rowsOf(db, QStringLiteral("select * from \"vFindBefore\"")));
        // The awkward rows read as they should, not merely alike.
        const auto cell = [&](const char* number, const char* column) {
            return db
                .OpenRecordset(QStringLiteral("select \"%1\" from \"vFind\" where \"合同编号\"=? order by \"ID\"")
                                   .arg(QString::fromUtf8(column)),
                               {QString::fromUtf8(number)})
                .text(0, 0);
        };
        QCOMPARE(cell("C01", "车辆名称"), QStringLiteral("帕萨特"));
        QCOMPARE(cell("C02", "电话"), QStringLiteral("13800000002"));
        QCOMPARE(cell("C03", "车牌号码"), QStringLiteral("京B20099"));
        QCOMPARE(cell("C03", "车辆名称"), QStringLiteral("雅阁"));
        QCOMPARE(cell("C03", "客户名称"), QStringLiteral("李丽"));
        QCOMPARE(cell("C04", "电话"), QStringLiteral("13800000004"));
        QCOMPARE(cell("C07", "客户名称"), QString());
        QCOMPARE(cell("C10", "车辆名称"), QString());
    }

    // A database of the version before gets the view of joins and the look-up indexes with its
    // upgrade, and reads the same afterwards.
    void upgradeReplacesTheView()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase test(engine);
        clsCurrentDb& db = gCurrentDb();
        fillAwkwardOffice(db);
        const QStringList now = rowsOf(db, QStringLiteral("select * from \"vFind\" order by \"ID\""));
        QString older = QStringLiteral("DROP VIEW \"vFind\";\n") + lookupPerColumnView() + QStringLiteral(";\n");
        older.replace(QStringLiteral("vFindBefore"), QStringLiteral("vFind"));
        for (const QString& index : kLookupIndexes)
            older += QStringLiteral("DROP INDEX \"%1\";\n").arg(index);
        older += db.engine() == EngineKind::Sqlite
                     ? QStringLiteral("PRAGMA user_version = %1").arg(newestSchemaVersion() - 1)
                     : QStringLiteral("UPDATE \"数据库版本\" SET \"版本\" = %1").arg(newestSchemaVersion() - 1);
        db.executeScript(older);
        QCOMPARE(upgradeSchema(db), newestSchemaVersion());
        QCOMPARE(rowsOf(db, QStringLiteral("select * from \"vFind\" order by \"ID\"")), now);
        const QString indexes = db.engine() == EngineKind::Sqlite
                                    ? QStringLiteral("select count(*) from sqlite_master where type='index' and name=?")
                                    : QStringLiteral("select count(*) from pg_indexes where indexname=?");
        for (const QString& index : kLookupIndexes)
            QCOMPARE(db.OpenRecordset(indexes, {index}).number(0, 0), 1.0);
        if (db.engine() == EngineKind::Sqlite)
            QVERIFY(db.OpenRecordset(QStringLiteral("select sql from sqlite_master where name=?"),
                                     {QStringLiteral("vFind")})
                        .text(0, 0)
                        .contains(QStringLiteral("LEFT JOIN")));
    }
};

QTEST_GUILESS_MAIN(TestFindView)
#include "tst_find_view.moc"
