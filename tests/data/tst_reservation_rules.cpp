// Bookings kept apart by the database itself, on every engine: plain statements (as a second
// workstation, an older program or a hand-typed statement sends them) that would book a car
// twice, book it over its open contract, rent it out over somebody else's booking or delete a
// booked car or customer are refused; two workstations booking at the same moment cannot both
// succeed.
#include "../rental/rental_fixture.h"
#include "data/database_builder.h"
#include "data/integrity_check.h"
#include "data/reservation_table.h"
#include "data/schema_version.h"
#include "data/session.h"
#include "rental/core/reservation_actions.h"
#include "support/test_database.h"

#include <QTest>
#include <QUrl>
#include <QUuid>
#include <thread>

using namespace fixture;

namespace {

const QString kCar = QStringLiteral("京A12345");
const QString kOtherCar = QStringLiteral("京B45678");

QDateTime day(int d, int hour = 10)
{
    return QDateTime(QDate(2030, 6, d), QTime(hour, 0));
}

const char* kInsertBooking = "insert into \"预约信息\" (\"预约编号\",\"车牌ID\",\"客户ID\",\"租赁模式\",\"取车时间\","
                             "\"还车时间\",\"预约状态\") values (?,?,?,'日租',?,?,?)";

void book(clsCurrentDb& db, const QString& number, const QString& plate, const QString& customer, const QDateTime& from,
          const QDateTime& to, const QString& state = reservation::booked)
{
    db.ExeSql(QString::fromUtf8(kInsertBooking), {number, plate, customer, from, to, state});
}

// The refusal's text, or empty when the statement went through.
QString refusal(const std::function<void()>& statement)
{
    try {
        statement();
    } catch (const DbError& e) {
        return e.message();
    }
    return QString();
}

int bookings(clsCurrentDb& db)
{
    return static_cast<int>(db.OpenRecordset(QStringLiteral("select count(*) from \"预约信息\" where \"预约状态\"=?"),
                                             {reservation::booked})
                                .number(0, 0));
}

} // namespace

class TestReservationRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }

    // Against one booking of 京A12345 from the 10th to the 14th, 10:00.
    void overlapping_data()
    {
        QTest::addColumn<QString>("plate");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("existingState");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("inside") << kCar << 11 << 12 << reservation::booked << false;
        QTest::newRow("around") << kCar << 9 << 15 << reservation::booked << false;
        QTest::newRow("over the start") << kCar << 8 << 11 << reservation::booked << false;
        QTest::newRow("over the end") << kCar << 13 << 16 << reservation::booked << false;
        QTest::newRow("same period") << kCar << 10 << 14 << reservation::booked << false;
        QTest::newRow("ends as it starts") << kCar << 8 << 10 << reservation::booked << true;
        QTest::newRow("starts as it ends") << kCar << 14 << 16 << reservation::booked << true;
        QTest::newRow("other car") << kOtherCar << 11 << 12 << reservation::booked << true;
        QTest::newRow("cancelled one") << kCar << 11 << 12 << reservation::cancelled << true;
        QTest::newRow("no-show") << kCar << 11 << 12 << reservation::noShow << true;
    }
    void overlapping()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, plate);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, existingState);
        QFETCH(bool, accepted);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Office o = addOffice(db);
        book(db, QStringLiteral("Y1"), kCar, o.zhang, day(10), day(14), existingState);

        const QString why = refusal([&] { book(db, QStringLiteral("Y2"), plate, o.wang, day(from), day(to)); });
        QCOMPARE(why.isEmpty(), accepted);
        if (!accepted)
            QVERIFY2(why.contains(reservation::overlapMessage), qPrintable(why));
        // A booking moved onto another one is refused the same way.
        if (accepted && plate == kCar && existingState == reservation::booked) {
            const QString moved = refusal([&] {
                db.ExeSql(
                    QStringLiteral("update \"预约信息\" set \"取车时间\"=?, \"还车时间\"=? where \"预约编号\"='Y2'"),
                    {day(12), day(13)});
            });
            QVERIFY2(moved.contains(reservation::overlapMessage), qPrintable(moved));
        }
    }

    // Plain statements against the rules around contracts, cars and customers.
    void refused_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("booking over the open contract")
            << "booking-over-contract" << reservation::contractOverlapMessage;
        QTest::newRow("contract over another's booking") << "contract-over-booking" << reservation::reservedMessage;
        QTest::newRow("contract moved over another's booking")
            << "contract-moved-over-booking" << reservation::reservedMessage;
        QTest::newRow("booked car deleted") << "delete-car" << QStringLiteral("该车有未取车的预约, 不能删除!");
        QTest::newRow("booked customer deleted")
            << "delete-customer" << QStringLiteral("该客户有未取车的预约, 不能删除!");
        QTest::newRow("picked up without its contract") << "picked-up-without-contract" << QString();
        const QString pickup = QStringLiteral("已取车的预约必须对应一份同车同客户的合同!");
        QTest::newRow("picked up naming no contract") << "picked-up-missing-contract" << pickup;
        QTest::newRow("picked up naming another car's contract") << "picked-up-other-contract" << pickup;
        QTest::newRow("stored as picked up, naming nothing that exists") << "stored-picked-up" << pickup;
        QTest::newRow("return before pickup") << "return-before-pickup" << QString();
        QTest::newRow("unknown car") << "unknown-car" << QStringLiteral("没有这个车牌号码的车辆, 不能预约!");
        QTest::newRow("unknown customer") << "unknown-customer" << QStringLiteral("没有这个客户, 不能预约!");
        QTest::newRow("number twice") << "number-twice" << QString();
    }
    void refused()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, what);
        QFETCH(QString, message);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Office o = addOffice(db);
        // Wang books 京A12345 for the 10th to the 14th; Zhang has 京B45678 out from the 1st to the 5th.
        book(db, QStringLiteral("Y1"), kCar, o.wang, day(10), day(14));
        rental::ContractValues out = sampleContract(QStringLiteral("H1"), kOtherCar, o.zhang);
        out.start = day(1);
        out.plannedReturn = day(5);
        QVERIFY(rental::rentOut(db, out).ok());
        const int before = bookings(db);

        const QString insertContract = QStringLiteral(
            "insert into \"汽车租赁信息\" (\"合同编号\",\"车牌ID\",\"客户ID\",\"租赁模式\",\"租车时间\",\"还车时间\","
            "\"合同状态\") values ('H2', ?, ?, '日租', ?, ?, '出租')");
        const QHash<QString, std::function<void()>> statements = {
            {QStringLiteral("booking-over-contract"),
             [&] { book(db, QStringLiteral("Y2"), kOtherCar, o.wang, day(4), day(6)); }},
            {QStringLiteral("contract-over-booking"),
             [&] {
                 db.ExeSql(insertContract, {kCar, o.zhang, day(13), day(15)});
             }},
            {QStringLiteral("contract-moved-over-booking"),
             [&] {
                 db.ExeSql(QStringLiteral("update \"预约信息\" set \"车牌ID\"=?, \"取车时间\"=?, \"还车时间\"=? where "
                                          "\"预约编号\"='Y1'"),
                           {kCar, day(20), day(22)});
                 db.ExeSql(QStringLiteral("update \"汽车租赁信息\" set \"还车时间\"=? where \"合同编号\"='H1'"),
                           {day(7)});
                 book(db, QStringLiteral("Y3"), kOtherCar, o.wang, day(8), day(9));
                 db.ExeSql(QStringLiteral("update \"汽车租赁信息\" set \"还车时间\"=? where \"合同编号\"='H1'"),
                           {day(9)});
             }},
            {QStringLiteral("delete-car"),
             [&] { db.ExeSql(QStringLiteral("delete from \"车辆信息\" where \"车牌号码\"=?"), {kCar}); }},
            {QStringLiteral("delete-customer"),
             [&] { db.ExeSql(QStringLiteral("delete from \"客户信息\" where \"客户名称\"='王芳'")); }},
            {QStringLiteral("picked-up-without-contract"),
             [&] {
                 db.ExeSql(QStringLiteral("update \"预约信息\" set \"预约状态\"='已取车' where \"预约编号\"='Y1'"));
             }},
            {QStringLiteral("picked-up-missing-contract"),
             [&] {
                 db.ExeSql(QStringLiteral("update \"预约信息\" set \"预约状态\"='已取车', \"合同ID\"=999999 where "
                                          "\"预约编号\"='Y1'"));
             }},
            {QStringLiteral("picked-up-other-contract"),
             [&] {
                 db.ExeSql(
                     QStringLiteral("update \"预约信息\" set \"预约状态\"='已取车', \"合同ID\"=(select \"ID\" from "
                                    "\"汽车租赁信息\" where \"合同编号\"='H1') where \"预约编号\"='Y1'"));
             }},
            {QStringLiteral("stored-picked-up"),
             [&] {
                 db.ExeSql(QStringLiteral("insert into \"预约信息\" (\"预约编号\",\"车牌ID\",\"客户ID\",\"取车时间\","
                                          "\"还车时间\",\"预约状态\",\"合同ID\") values ('Y9','京X0','无名 #0',?,?,"
                                          "'已取车',999999)"),
                           {day(20), day(21)});
             }},
            {QStringLiteral("return-before-pickup"),
             [&] { book(db, QStringLiteral("Y2"), kCar, o.wang, day(20), day(19)); }},
            {QStringLiteral("unknown-car"),
             [&] { book(db, QStringLiteral("Y2"), QStringLiteral("京X00000"), o.wang, day(20), day(21)); }},
            {QStringLiteral("unknown-customer"),
             [&] { book(db, QStringLiteral("Y2"), kCar, QStringLiteral("无名 000 #99"), day(20), day(21)); }},
            {QStringLiteral("number-twice"), [&] { book(db, QStringLiteral("Y1"), kCar, o.wang, day(20), day(21)); }},
        };
        const QString why = refusal(statements.value(what));
        QVERIFY2(!why.isEmpty(), "the database let it through");
        QVERIFY2(why.contains(message), qPrintable(why));
        if (message == reservation::reservedMessage && db.engine() == EngineKind::Postgres)
            QVERIFY2(why.contains(QStringLiteral("Y")) && why.contains(QStringLiteral("王芳")), qPrintable(why));
        if (what != QStringLiteral("contract-moved-over-booking"))
            QCOMPARE(bookings(db), before);
    }

    // What the rules allow: the customer's own booking picked up, a cancelled booking's car and
    // customer deleted, renames carried over to the bookings.
    void allowed()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Office o = addOffice(db);
        book(db, QStringLiteral("Y1"), kCar, o.wang, day(10), day(14));
        rental::ContractValues own = sampleContract(QStringLiteral("H1"), kCar, o.wang);
        own.start = day(10);
        own.plannedReturn = day(14);
        QVERIFY(rental::rentOut(db, own).ok());
        // Her car and her name renamed while her booking and her contract stand side by side.
        db.ExeSql(QStringLiteral("update \"车辆信息\" set \"车牌号码\"='京A99999' where \"车牌号码\"=?"), {kCar});
        db.ExeSql(QStringLiteral("update \"客户信息\" set \"客户名称\"='王芳芳' where \"客户名称\"='王芳'"));
        const RecordSet both = db.OpenRecordset(
            QStringLiteral("select p.\"车牌ID\", CASE WHEN p.\"客户ID\" = k.\"客户ID\" THEN 1 ELSE 0 END from "
                           "\"预约信息\" p, \"汽车租赁信息\" k where "
                           "p.\"预约编号\"='Y1' and k.\"合同编号\"='H1' and k.\"车牌ID\" = p.\"车牌ID\""));
        QCOMPARE(both.RecordCount(), 1);
        QCOMPARE(both.text(0, 0), QStringLiteral("京A99999"));
        QVERIFY(both.number(0, 1) != 0);

        db.ExeSql(QStringLiteral("update \"车辆信息\" set \"车牌号码\"='京B99999' where \"车牌号码\"=?"), {kOtherCar});
        book(db, QStringLiteral("Y2"), QStringLiteral("京B99999"), o.zhang, day(20), day(21));
        db.ExeSql(QStringLiteral("update \"车辆信息\" set \"车牌号码\"=? where \"车牌号码\"='京B99999'"), {kOtherCar});
        db.ExeSql(QStringLiteral("update \"客户信息\" set \"客户名称\"='张伟伟' where \"客户名称\"='张伟'"));
        const RecordSet moved =
            db.OpenRecordset(QStringLiteral("select \"车牌ID\",\"客户ID\" from \"预约信息\" where \"预约编号\"='Y2'"));
        QCOMPARE(moved.text(0, 0), kOtherCar);
        QVERIFY2(moved.text(0, 1).startsWith(QStringLiteral("张伟伟 ")), qPrintable(moved.text(0, 1)));

        db.ExeSql(QStringLiteral("update \"预约信息\" set \"预约状态\"='已取消' where \"预约编号\"='Y2'"));
        QCOMPARE(
            refusal([&] { db.ExeSql(QStringLiteral("delete from \"车辆信息\" where \"车牌号码\"=?"), {kOtherCar}); }),
            QString());
        QCOMPARE(refusal([&] { db.ExeSql(QStringLiteral("delete from \"客户信息\" where \"客户名称\"='张伟伟'")); }),
                 QString());
    }

    // Two workstations book the same car for overlapping days at the same moment: the second
    // waits for the first and is then refused. On PostgreSQL also without the exclusion
    // constraint (a role that could not make btree_gist), where the triggers' lock alone holds.
    void twoWorkstationsAtOnce_data()
    {
        QTest::addColumn<bool>("withoutExclusion");
        QTest::newRow("as made") << false;
        QTest::newRow("triggers only") << true;
    }
    void twoWorkstationsAtOnce()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(bool, withoutExclusion);
        TestDatabase t(engine);
        if (withoutExclusion && t.engine() != EngineKind::Postgres)
            QSKIP("SQLite has no exclusion constraint");
        clsCurrentDb& db = gCurrentDb();
        const Office o = addOffice(db);
        if (t.engine() == EngineKind::Postgres) {
            const QString constraint = QStringLiteral("select count(*) from pg_constraint where conname = ?");
            QCOMPARE(db.OpenRecordset(constraint, {QStringLiteral("ex预约信息_不重叠")}).number(0, 0), 1.0);
            // As made where btree_gist could not be: the constraints go with it.
            if (withoutExclusion)
                db.executeScript(QStringLiteral("DROP EXTENSION btree_gist CASCADE"));
        }
        const std::unique_ptr<clsCurrentDb> first = t.connect();
        const std::unique_ptr<clsCurrentDb> second = t.connect();

        first->executeScript(t.engine() == EngineKind::Sqlite ? QStringLiteral("BEGIN IMMEDIATE")
                                                              : QStringLiteral("BEGIN"));
        book(*first, QStringLiteral("Y1"), kCar, o.zhang, day(10), day(14));
        QString secondRefusal;
        std::thread other([&] {
            secondRefusal = refusal([&] { book(*second, QStringLiteral("Y2"), kCar, o.wang, day(12), day(16)); });
        });
        QTest::qWait(300);
        first->executeScript(QStringLiteral("COMMIT"));
        other.join();

        QVERIFY2(secondRefusal.contains(reservation::overlapMessage) ||
                     secondRefusal.contains(QStringLiteral("ex预约")),
                 qPrintable(secondRefusal));
        QCOMPARE(bookings(db), 1);
        // Touching periods go through side by side.
        book(*second, QStringLiteral("Y3"), kCar, o.wang, day(14), day(16));
        book(*first, QStringLiteral("Y4"), kCar, o.wang, day(8), day(10));
        QCOMPARE(bookings(db), 3);
    }

    // A car still out past its planned return, by the database's own clock: no booking of it
    // is kept, whatever its period, until it is back; other cars, and a car whose contract is
    // not yet due or has been settled, are booked as ever.
    void lateCar_data()
    {
        QTest::addColumn<QString>("contract"); // late, due, returned
        QTest::addColumn<QString>("plate");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("late car, next week") << "late" << kCar << false;
        QTest::newRow("late car, next year") << "late" << kCar << false;
        QTest::newRow("another car") << "late" << kOtherCar << true;
        QTest::newRow("car due in an hour, next week") << "due" << kCar << true;
        QTest::newRow("late car back") << "returned" << kCar << true;
    }
    void lateCar()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, contract);
        QFETCH(QString, plate);
        QFETCH(bool, accepted);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Office o = addOffice(db);
        const QDateTime now = QDateTime::currentDateTime();
        rental::ContractValues out = sampleContract(QStringLiteral("H-OUT"), kCar, o.zhang);
        out.start = now.addDays(-3);
        out.plannedReturn = contract == QLatin1String("due") ? now.addSecs(3600) : now.addSecs(-5 * 3600);
        QVERIFY(rental::rentOut(db, out).ok());
        if (contract == QLatin1String("returned"))
            db.ExeSql(QStringLiteral(
                          "update \"汽车租赁信息\" set \"合同状态\"='归还', \"归还日期\"=? where \"合同编号\"='H-OUT'"),
                      {now});
        const int days = QString::fromUtf8(QTest::currentDataTag()).contains(QLatin1String("year")) ? 365 : 7;
        const QDateTime from(now.date().addDays(days), QTime(10, 0));
        const QString why = refusal([&] { book(db, QStringLiteral("Y1"), plate, o.wang, from, from.addDays(2)); });
        QCOMPARE(why.isEmpty(), accepted);
        if (!accepted) {
            QVERIFY2(why.contains(reservation::lateCarMessage), qPrintable(why));
            if (engine == QLatin1String("postgres"))
                QVERIFY2(why.contains(QStringLiteral("H-OUT")), qPrintable(why));
            // Nor is a booking stored before moved onto the late car.
            book(db, QStringLiteral("Y2"), kOtherCar, o.wang, from, from.addDays(2));
            const QString moved = refusal([&] {
                db.ExeSql(QStringLiteral("update \"预约信息\" set \"车牌ID\"=? where \"预约编号\"='Y2'"), {kCar});
            });
            QVERIFY2(moved.contains(reservation::lateCarMessage), qPrintable(moved));
        }
    }

    // A database of the version before: the columns that keep an advance's fate are added,
    // empty in the bookings already there, and the database then matches the description.
    void upgradeAddsTheAdvanceColumns()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine, false, false);
        {
            clsCurrentDb old(t.location(), clsCurrentDb::SchemaCheck::TablesOnly);
            const Office o = addOffice(old);
            book(old, QStringLiteral("Y1"), kCar, o.wang, day(10), day(14));
            // A version-6 database has neither the columns nor the index over one of them.
            old.executeScript(QStringLiteral("DROP INDEX IF EXISTS \"ix预约信息_定金处理时间\""));
            for (const char* column : {"定金处理", "定金处理金额", "定金处理时间", "定金处理人"})
                old.executeScript(
                    QStringLiteral("ALTER TABLE \"预约信息\" DROP COLUMN \"%1\"").arg(QString::fromUtf8(column)));
            old.executeScript(engine == QLatin1String("sqlite")
                                  ? QStringLiteral("PRAGMA user_version = 6")
                                  : QStringLiteral("UPDATE \"数据库版本\" SET \"版本\" = 6"));
            QCOMPARE(schemaVersion(old), 6);
            QVERIFY(!findSchemaDifferences(old).isEmpty());
            QCOMPARE(upgradeSchema(old), newestSchemaVersion());
            QCOMPARE(findSchemaDifferences(old), QStringList());
            QCOMPARE(
                old.OpenRecordset(QStringLiteral("select \"预约编号\", COALESCE(\"定金处理\", '-') from \"预约信息\""))
                    .text(0, 1),
                QStringLiteral("-"));
        }
        QVERIFY(clsCurrentDb(t.location()).isOpen());
    }

    // A clerk's role that may not make extensions (neither superuser nor allowed to create in
    // the database) still gets a database whose triggers keep the bookings apart.
    void withoutTheExtension()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QStringLiteral("postgres"))
            QSKIP("a server's roles only");
        const QString admin = qEnvironmentVariable("CARRENTAL_TEST_PG");
        const QString id = QUuid::createUuid().toString(QUuid::Id128).left(12);
        const QString role = QStringLiteral("clerk_") + id;
        const QString database = QStringLiteral("t_clerk_") + id;
        {
            clsCurrentDb server(admin, clsCurrentDb::SchemaCheck::None);
            server.executeScript(QStringLiteral("CREATE ROLE \"%1\" LOGIN").arg(role));
            server.executeScript(QStringLiteral("CREATE DATABASE \"%1\"").arg(database));
        }
        QUrl url(admin);
        url.setPath(QLatin1Char('/') + database);
        {
            clsCurrentDb owner(url.toString(), clsCurrentDb::SchemaCheck::None);
            owner.executeScript(QStringLiteral("GRANT CREATE ON SCHEMA public TO \"%1\"").arg(role));
        }
        url.setUserName(role);
        const auto cleanUp = qScopeGuard([&] {
            clsCurrentDb server(admin, clsCurrentDb::SchemaCheck::None);
            server.executeScript(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(database));
            server.executeScript(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(role));
        });
        createDatabase(url.toString(), CreateOptions{});
        clsCurrentDb db(url.toString());
        QVERIFY2(db.isOpen(), qPrintable(db.openError()));
        QCOMPARE(db.OpenRecordset(QStringLiteral("select count(*) from pg_extension where extname = 'btree_gist'"))
                     .number(0, 0),
                 0.0);
        QCOMPARE(db.OpenRecordset(QStringLiteral("select count(*) from pg_constraint where conname = ?"),
                                  {QStringLiteral("ex预约信息_不重叠")})
                     .number(0, 0),
                 0.0);
        const Office o = addOffice(db);
        book(db, QStringLiteral("Y1"), kCar, o.zhang, day(10), day(14));
        const QString why = refusal([&] { book(db, QStringLiteral("Y2"), kCar, o.wang, day(12), day(16)); });
        QVERIFY2(why.contains(reservation::overlapMessage), qPrintable(why));
        book(db, QStringLiteral("Y3"), kCar, o.wang, day(14), day(16));
    }
};

QTEST_GUILESS_MAIN(TestReservationRules)
#include "tst_reservation_rules.moc"
