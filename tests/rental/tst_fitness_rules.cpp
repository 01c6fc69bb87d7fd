// Who may drive and what may be driven, kept by the database on both engines: a rent-out is
// refused for a banned customer and for a licence, insurance or inspection that ends on or
// before the planned return day, by the program with the dates and by the database itself
// for a statement from anywhere; nothing recorded refuses nothing. The mileage out and in,
// the links to the master rows, and a ban racing a rent-out on two workstations.
#include "data/action_log.h"
#include "data/fitness_tables.h"
#include "rental/core/contract_actions.h"
#include "rental/core/contract_condition.h"
#include "rental/core/due_contracts.h"
#include "rental/core/fitness.h"
#include "rental_fixture.h"
#include "support/test_database.h"

#include <QTest>
#include <thread>

using namespace rental;
using namespace fixture;

namespace {

// The sample contract runs from 2008-05-02 to the planned return on 2008-05-05 10:00, on
// 京A12345 (vehicle 1) for 张伟 (customer 1).
const QString kPlate = QStringLiteral("京A12345");

void addStanding(clsCurrentDb& db, const QVariant& licenceExpiry, const QString& banned,
                 const QString& reason = QString())
{
    db.ExeSql(
        QStringLiteral("insert into \"客户资质\" (\"客户ID\",\"驾驶证号\",\"驾驶证到期\",\"禁止租车\",\"禁止原因\","
                       "\"禁止时间\",\"禁止人\") values (1, '110101198903071234', ?, ?, ?, ?, ?)"),
        {licenceExpiry, banned, reason,
         banned == standing::yes ? QVariant(QDateTime(QDate(2008, 4, 1), QTime(9, 0))) : QVariant(),
         banned == standing::yes ? QVariant(QStringLiteral("admin")) : QVariant()});
}

void addPapers(clsCurrentDb& db, const QVariant& insurance, const QVariant& inspection)
{
    db.ExeSql(QStringLiteral("insert into \"车辆证件\" (\"车辆ID\",\"保险到期\",\"年检到期\",\"当前里程\") "
                             "values (1, ?, ?, 12000)"),
              {insurance, inspection});
}

QVariant day(int month, int d)
{
    return QDateTime(QDate(2008, month, d), QTime(0, 0));
}

// The same contract as a plain statement of another workstation would store it.
QString insertOpenContract()
{
    return QStringLiteral("insert into \"汽车租赁信息\" (\"合同编号\",\"车牌ID\",\"客户ID\",\"租赁模式\",\"租车时间\","
                          "\"还车时间\",\"合同状态\") values ('HAND1', ?, ?, '日租', '2008-05-02 10:00:00', "
                          "'2008-05-05 10:00:00', '出租')");
}

QString refusalOf(clsCurrentDb& db, const QString& sql, const QVariantList& params)
{
    try {
        db.ExeSql(sql, params);
    } catch (const DbError& e) {
        return e.message();
    }
    return QString();
}

} // namespace

class TestFitnessRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }

    void rentingOut_data()
    {
        QTest::addColumn<QVariant>("licence"); // invalid: no standing row
        QTest::addColumn<QString>("banned");
        QTest::addColumn<QVariant>("insurance"); // invalid: no papers row
        QTest::addColumn<QVariant>("inspection");
        QTest::addColumn<QString>("message"); // the program's; empty: rented out
        QTest::addColumn<QString>("refusal"); // the database's own
        const QVariant none;
        const QVariant later = day(5, 6);
        QTest::newRow("nothing recorded") << none << QString() << none << none << QString() << QString();
        QTest::newRow("all after the return day") << later << standing::no << later << later << QString() << QString();
        QTest::newRow("recorded without dates")
            << QVariant(QVariant::fromValue(nullptr)) << standing::no << QVariant(QVariant::fromValue(nullptr))
            << QVariant(QVariant::fromValue(nullptr)) << QString() << QString();
        QTest::newRow("banned") << later << standing::yes << later << later
                                << QStringLiteral("该客户已被列入禁止租车名单 (原因: 车辆损坏未赔偿), 2008-04-01 由 "
                                                  "admin 设置, 不能出租!")
                                << fitness::bannedMessage;
        QTest::newRow("licence ends the day before the return")
            << day(5, 4) << standing::no << later << later
            << QStringLiteral("该客户的驾驶证 2008-05-04 到期, 不晚于预计还车日 2008-05-05, 不能出租!")
            << fitness::licenceMessage;
        QTest::newRow("licence ends on the return day")
            << day(5, 5) << standing::no << none << none
            << QStringLiteral("该客户的驾驶证 2008-05-05 到期, 不晚于预计还车日 2008-05-05, 不能出租!")
            << fitness::licenceMessage;
        QTest::newRow("insurance ends during the rental")
            << none << QString() << day(5, 3) << later
            << QStringLiteral("该车的保险 2008-05-03 到期, 不晚于预计还车日 2008-05-05, 不能出租!")
            << fitness::insuranceMessage;
        QTest::newRow("inspection ends on the return day")
            << later << standing::no << later << day(5, 5)
            << QStringLiteral("该车的年检 2008-05-05 到期, 不晚于预计还车日 2008-05-05, 不能出租!")
            << fitness::inspectionMessage;
        QTest::newRow("inspection already ended") << none << QString() << none << day(1, 31)
                                                  << QStringLiteral("该车的年检 2008-01-31 到期, 不晚于预计还车日 "
                                                                    "2008-05-05, 不能出租!")
                                                  << fitness::inspectionMessage;
    }
    void rentingOut()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QVariant, licence);
        QFETCH(QString, banned);
        QFETCH(QVariant, insurance);
        QFETCH(QVariant, inspection);
        QFETCH(QString, message);
        QFETCH(QString, refusal);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Office o = addOffice(db);
        const auto dbValue = [](const QVariant& v) { return v.metaType().id() == QMetaType::Nullptr ? QVariant() : v; };
        if (!banned.isEmpty())
            addStanding(db, dbValue(licence), banned, QStringLiteral("车辆损坏未赔偿"));
        if (insurance.isValid() || inspection.isValid())
            addPapers(db, dbValue(insurance), dbValue(inspection));

        // Another workstation's plain statement meets the database's rule.
        const auto other = t.connect();
        QCOMPARE(refusalOf(*other, insertOpenContract(), {kPlate, o.zhang}), refusal);
        if (refusal.isEmpty())
            QCOMPARE(other->ExeSql(QStringLiteral("delete from \"汽车租赁信息\" where \"合同编号\"='HAND1'")), 1);

        const ActionResult result = rentOut(db, sampleContract(QStringLiteral("C1"), kPlate, o.zhang));
        QCOMPARE(result.message, message);
        QCOMPARE(result.ok(), message.isEmpty());
        if (!result.ok()) {
            QCOMPARE(int(result.error), int(ActionError::NotFit));
            QCOMPARE(contractCount(db), 0);
            QCOMPARE(vehicleState(db, kPlate), status::vehicleAvailable);
        }
    }

    // An open contract whose planned return is moved past the insurance: refused as well, by
    // the program and by the database; a rename of the customer or the plate is no new rental.
    void openContractChanged()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Office o = addOffice(db);
        ContractValues c = sampleContract(QStringLiteral("C1"), kPlate, o.zhang);
        QVERIFY(rentOut(db, c).ok());
        addPapers(db, day(5, 10), QVariant());
        addStanding(db, QVariant(), standing::yes);
        const qint64 id = contractId(db, c.number);
        // Banned meanwhile: the contract already out still settles and is renamed.
        QCOMPARE(refusalOf(db, QStringLiteral("update \"客户信息\" set \"客户名称\"='张伟伟' where \"ID\"=1"), {}),
                 QString());
        QCOMPARE(refusalOf(db, QStringLiteral("update \"车辆信息\" set \"车牌号码\"='京Z1' where \"ID\"=1"), {}),
                 QString());
        QCOMPARE(refusalOf(db,
                           QStringLiteral("update \"汽车租赁信息\" set \"还车时间\"='2008-05-12 10:00:00' where "
                                          "\"ID\"=?"),
                           {id}),
                 fitness::bannedMessage);
        db.ExeSql(QStringLiteral("update \"客户资质\" set \"禁止租车\"='否'"));
        QCOMPARE(refusalOf(db,
                           QStringLiteral("update \"汽车租赁信息\" set \"还车时间\"='2008-05-12 10:00:00' where "
                                          "\"ID\"=?"),
                           {id}),
                 fitness::insuranceMessage);
        c.plate = QStringLiteral("京Z1");
        c.customer =
            db.OpenRecordset(QStringLiteral("select \"客户ID\" from \"汽车租赁信息\" where \"ID\"=?"), {id}).text(0, 0);
        c.plannedReturn = QDateTime(QDate(2008, 5, 12), QTime(10, 0));
        const ActionResult moved = saveContract(db, id, c);
        QCOMPARE(moved.message, QStringLiteral("该车的保险 2008-05-10 到期, 不晚于预计还车日 2008-05-12, 不能出租!"));
        SettlementValues s = sampleSettlement(c, 810);
        s.customer = c.customer;
        s.plannedReturn = QDateTime(QDate(2008, 5, 5), QTime(10, 0));
        QVERIFY(settleContract(db, id, s).ok());
    }

    // The mileage and fuel out and in, kept with the contract's terms: a return below the
    // rent-out mileage refused by the program and by the database; saving the contract and the
    // settlement's own terms keep the figures out; the settlement brings the car's mileage up.
    void mileage()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Office o = addOffice(db);
        ContractValues c = sampleContract(QStringLiteral("C1"), kPlate, o.zhang);
        c.mileageOut = 12000;
        c.fuelOut = 8;
        QVERIFY(rentOut(db, c).ok());
        const qint64 id = contractId(db, c.number);
        c.rent = 1200; // the terms written again
        QVERIFY(saveContract(db, id, c).ok());
        QCOMPARE(readContractCondition(db, id).mileageOut, std::optional<double>(12000));

        SettlementValues s = sampleSettlement(c, 810);
        s.mileageIn = 11999;
        s.fuelIn = 5;
        const ActionResult low = settleContract(db, id, s);
        QCOMPARE(int(low.error), int(ActionError::ConditionInvalid));
        QCOMPARE(low.message, QStringLiteral("还车里程 11999 km 小于出车里程 12000 km, 请检查!"));
        for (const char* sql : {"update \"合同条款\" set \"还车里程\"=11999",
                                "update \"合同条款\" set \"出车里程\"=12001, \"还车里程\"=12000"})
            QCOMPARE(refusalOf(*t.connect(), QString::fromUtf8(sql), {}), fitness::mileageMessage);
        QVERIFY(!refusalOf(*t.connect(), QStringLiteral("update \"合同条款\" set \"还车油量\"=9"), {}).isEmpty());
        QVERIFY(!refusalOf(*t.connect(), QStringLiteral("update \"合同条款\" set \"出车里程\"=-1"), {}).isEmpty());

        s.mileageIn = 12345.5;
        QVERIFY(settleContract(db, id, s).ok());
        const ContractCondition stored = readContractCondition(db, id);
        QCOMPARE(stored.mileageOut, std::optional<double>(12000));
        QCOMPARE(stored.fuelOut, std::optional<int>(8));
        QCOMPARE(stored.fuelIn, std::optional<int>(5));
        QCOMPARE(stored.distance(), std::optional<double>(345.5));
        QCOMPARE(t.scalar(QStringLiteral("select \"当前里程\" from \"车辆证件\" where \"车辆ID\"=1")), 12345.5);
        // Each change in the log, in the transaction of its own action.
        QCOMPARE(t.text(QStringLiteral("select \"修改内容\" from \"操作日志\" where \"表名\"='合同条款' and "
                                       "\"记录ID\"=? and \"操作\"=?"),
                        {id, actionlog::saved}),
                 QStringLiteral("还车里程: \"\" -> \"12345.5\"; 还车油量: \"\" -> \"5\""));
        QCOMPARE(
            t.scalar(QStringLiteral("select count(*) from \"操作日志\" where \"表名\" in ('合同条款', '车辆证件')")),
            3.0);
        // A deleted contract takes its terms with it, the figures logged too.
        QVERIFY(deleteContract(db, id).ok());
        QCOMPARE(t.scalar(QStringLiteral("select count(*) from \"合同条款\"")), 0.0);
        QCOMPARE(
            t.text(QStringLiteral("select \"操作\" from \"操作日志\" where \"表名\"='合同条款' order by \"ID\" desc "
                                  "limit 1")),
            actionlog::deleted);
    }

    // Each row belongs to an existing master row and goes with it.
    void linkedToTheMasterRow()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Office o = addOffice(db);
        QCOMPARE(refusalOf(db, QStringLiteral("insert into \"客户资质\" (\"客户ID\") values (99)"), {}),
                 fitness::noCustomerMessage);
        QCOMPARE(refusalOf(db, QStringLiteral("insert into \"车辆证件\" (\"车辆ID\") values (99)"), {}),
                 fitness::noVehicleMessage);
        QVERIFY(
            !refusalOf(db, QStringLiteral("insert into \"客户资质\" (\"客户ID\",\"禁止租车\") values (2, '也许')"), {})
                 .isEmpty());
        addStanding(db, day(5, 4), standing::no);
        QVERIFY(!refusalOf(db, QStringLiteral("insert into \"客户资质\" (\"客户ID\") values (1)"), {}).isEmpty());
        QCOMPARE(refusalOf(db, QStringLiteral("update \"客户资质\" set \"客户ID\"=99"), {}),
                 fitness::noCustomerMessage);
        addPapers(db, day(5, 4), QVariant());
        ContractValues c = sampleContract(QStringLiteral("C1"), QStringLiteral("京B45678"), o.wang);
        c.mileageOut = 100;
        QVERIFY(rentOut(db, c).ok());

        db.ExeSql(QStringLiteral("delete from \"客户信息\" where \"ID\"=1"));
        db.ExeSql(QStringLiteral("delete from \"车辆信息\" where \"ID\"=1"));
        db.ExeSql(QStringLiteral("delete from \"汽车租赁信息\" where \"合同编号\"='C1'"));
        for (const char* table : {"客户资质", "车辆证件", "合同条款"})
            QCOMPARE(t.scalar(QStringLiteral("select count(*) from \"%1\"").arg(QString::fromUtf8(table))), 0.0);
    }

    // What the lists mark and the due list adds: a banned customer, papers and licences
    // ending within 30 days (the 30th day included, the 31st not), the soonest first.
    void marksAndDueList()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        addOffice(db);
        const QDate today(2008, 5, 1);
        addStanding(db, day(5, 31), standing::yes, QStringLiteral("拖欠租金")); // 张伟, the 30th day
        db.ExeSql(
            QStringLiteral("insert into \"客户资质\" (\"客户ID\",\"驾驶证到期\") values (2, '2008-06-01 00:00:00')"));
        addPapers(db, day(4, 20), day(9, 1)); // 京A12345: insurance already ended
        db.ExeSql(
            QStringLiteral("insert into \"车辆证件\" (\"车辆ID\",\"年检到期\") values (2, '2008-05-10 00:00:00')"));

        const QHash<qint64, QString> banned = bannedCustomerMarks(db);
        QCOMPARE(banned.size(), 1);
        QCOMPARE(banned.value(1), QStringLiteral("禁止租车: 拖欠租金 (2008-04-01 admin)"));
        const QHash<qint64, QString> papersDue = papersDueMarks(db, today);
        QCOMPARE(papersDue.size(), 2);
        QCOMPARE(papersDue.value(1), QStringLiteral("证件即将到期: 保险 2008-04-20"));
        QCOMPARE(papersDue.value(2), QStringLiteral("证件即将到期: 年检 2008-05-10"));

        const RecordSet due = dueList(db, QDateTime(today, QTime(9, 0)));
        QStringList rows;
        for (int r = 0; r < due.RecordCount(); ++r)
            rows << QStringList{due.text(r, QStringLiteral("到期事项")), due.text(r, QStringLiteral("车牌号码")),
                                due.text(r, QStringLiteral("客户名称")), due.text(r, QStringLiteral("还车时间")),
                                due.text(r, QStringLiteral("ID"))}
                        .join(QLatin1Char('|'));
        QCOMPARE(rows, (QStringList{QStringLiteral("保险到期|京A12345||2008-04-20 00:00:00|"),
                                    QStringLiteral("年检到期|京B45678||2008-05-10 00:00:00|"),
                                    QStringLiteral("驾驶证到期||张伟|2008-05-31 00:00:00|")}));
    }

    // One workstation bans the customer (a new standing row, or the existing one changed)
    // while another rents to them: the rent-out waits for the ban and is refused.
    void banWhileRenting_data()
    {
        QTest::addColumn<bool>("rowExists");
        QTest::newRow("a new standing row") << false;
        QTest::newRow("the standing row changed") << true;
    }
    void banWhileRenting()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(bool, rowExists);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        if (rowExists)
            addStanding(gCurrentDb(), day(12, 31), standing::no);
        const auto banning = t.connect();
        const auto renting = t.connect();
        banning->beginWrite();
        if (rowExists)
            banning->ExeSql(QStringLiteral("update \"客户资质\" set \"禁止租车\"='是' where \"客户ID\"=1"));
        else
            banning->ExeSql(QStringLiteral("insert into \"客户资质\" (\"客户ID\",\"禁止租车\") values (1, '是')"));
        QString refusal;
        std::thread rent([&] { refusal = refusalOf(*renting, insertOpenContract(), {kPlate, o.zhang}); });
        QTest::qWait(400); // the rent-out is waiting for the ban's transaction now
        banning->commit();
        rent.join();
        QCOMPARE(refusal, fitness::bannedMessage);
        QCOMPARE(t.scalar(QStringLiteral("select count(*) from \"汽车租赁信息\"")), 0.0);
    }
};

QTEST_GUILESS_MAIN(TestFitnessRules)
#include "tst_fitness_rules.moc"
