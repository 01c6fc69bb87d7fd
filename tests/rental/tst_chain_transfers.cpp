// Transfers between the branches of a chain on every engine, a transfer and a rent-out of one
// car on two workstations at once, and an office of the version before the chain upgraded.
#include "chain_fixture.h"
#include "data/integrity_check.h"
#include "data/schema_version.h"
#include "rental/core/reservation_actions.h"
#include "rental/core/transfer_actions.h"
#include "support/test_database.h"

#include <QTest>
#include <thread>

using namespace rental;
using namespace fixture;
using namespace chain;

namespace {

const QString kCar = QStringLiteral("京A12345"); // at 总店

TransferValues toEast(clsCurrentDb& db, const Chain& c)
{
    return {vehicleId(db, kCar), std::nullopt, c.east, QDateTime(), QDateTime(QDate(2030, 6, 5), QTime(10, 0))};
}

QString begin(EngineKind engine)
{
    return engine == EngineKind::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
}

} // namespace

class TestChainTransfers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }

    void transfers_data()
    {
        QTest::addColumn<QString>("before"); // what happened to the car first
        QTest::addColumn<QString>("step");   // out, arrive, cancel, out again
        QTest::addColumn<QString>("said");   // the refusal; empty: done
        QTest::addColumn<QString>("carAt");  // where the car is after
        QTest::newRow("out") << ""
                             << "out"
                             << ""
                             << "总店";
        QTest::newRow("arrives") << "out"
                                 << "arrive"
                                 << ""
                                 << "东站店";
        QTest::newRow("called off") << "out"
                                    << "cancel"
                                    << ""
                                    << "总店";
        QTest::newRow("arrives twice") << "out,arrive"
                                       << "arrive"
                                       << "该调车记录已经已到达"
                                       << "东站店";
        QTest::newRow("called off after arriving") << "out,arrive"
                                                   << "cancel"
                                                   << "该调车记录已经已到达"
                                                   << "东站店";
        QTest::newRow("a second one under way") << "out"
                                                << "out"
                                                << "该车已在调车途中"
                                                << "总店";
        QTest::newRow("out while rented") << "rented"
                                          << "out"
                                          << "该车已租出未还"
                                          << "总店";
        QTest::newRow("from a branch it is not at") << ""
                                                    << "out from 机场店"
                                                    << "该车不在调出网点"
                                                    << "总店";
        QTest::newRow("leaving a booking behind") << "booked here"
                                                  << "out"
                                                  << "该车有未取车的预约"
                                                  << "总店";
        QTest::newRow("arriving after the booking") << "booked there on 06-03"
                                                    << "out"
                                                    << "到得太晚"
                                                    << "总店";
        QTest::newRow("arriving in time for the booking") << "booked there on 06-10"
                                                          << "out"
                                                          << ""
                                                          << "总店";
        QTest::newRow("a finished one recorded as history") << ""
                                                            << "history"
                                                            << ""
                                                            << "总店";
    }
    void transfers()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, before);
        QFETCH(QString, step);
        QFETCH(QString, said);
        QFETCH(QString, carAt);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Chain c = addChain(db);
        AtBranch at(QStringLiteral("总店"));
        qint64 id = 0;
        for (const QString& done : before.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (done == QLatin1String("out"))
                QVERIFY(transferOut(db, toEast(db, c), &id).ok());
            if (done == QLatin1String("arrive"))
                QVERIFY(transferArrive(db, id).ok());
            if (done == QLatin1String("rented"))
                QVERIFY(rentOut(db, sampleContract(QStringLiteral("T-1"), kCar, c.office.zhang)).ok());
            if (done.startsWith(QLatin1String("booked"))) {
                ReservationValues b;
                b.number = QStringLiteral("Y1");
                b.plate = kCar;
                b.customer = c.office.wang;
                b.mode = modes::daily;
                const int day = done.endsWith(QLatin1String("06-03")) ? 3 : 10;
                b.pickup = QDateTime(QDate(2030, 6, day), QTime(10, 0));
                b.plannedReturn = b.pickup.addDays(2);
                if (done.contains(QLatin1String("there"))) {
                    // Booked for 东站店 while the car is still at 总店: a transfer must bring it.
                    b.pickupBranch = c.east;
                    db.ExeSql(
                        QStringLiteral("insert into \"预约信息\" (\"预约编号\",\"车牌ID\",\"客户ID\",\"取车时间\","
                                       "\"还车时间\") values (?, ?, ?, ?, ?)"),
                        {b.number, b.plate, b.customer, b.pickup, b.plannedReturn});
                    db.ExeSql(QStringLiteral("update \"预约信息\" set \"取车网点ID\" = NULL"));
                    writeWithoutRules(
                        db, [&] { db.ExeSql(QStringLiteral("update \"预约信息\" set \"取车网点ID\" = ?"), {c.east}); });
                } else {
                    QVERIFY(bookReservation(db, b).ok());
                }
            }
        }
        ActionResult r;
        if (step.startsWith(QLatin1String("out"))) {
            TransferValues v = toEast(db, c);
            if (step.endsWith(QStringLiteral("机场店")))
                v.from = c.airport;
            r = transferOut(db, v);
        } else if (step == QLatin1String("history")) {
            // Recorded after the fact: it moves no car, and the car is free to move.
            db.ExeSql(QStringLiteral("insert into \"调车记录\" (\"车辆ID\",\"调出网点ID\",\"调入网点ID\",\"出发时间\","
                                     "\"到达时间\",\"调车状态\") values (?, ?, ?, '2020-01-01 10:00:00', "
                                     "'2020-01-01 12:00:00', '已到达')"),
                      {vehicleId(db, kCar), c.east, c.head});
            r = transferOut(db, toEast(db, c));
        } else if (step == QLatin1String("arrive")) {
            r = transferArrive(db, id);
        } else {
            r = cancelTransfer(db, id);
        }
        QVERIFY2(r.ok() == said.isEmpty(), qPrintable(r.message));
        QVERIFY2(r.message.contains(said), qPrintable(r.message));
        QCOMPARE(branchName(db, kCar), carAt);
        if (step == QLatin1String("cancel") && r.ok())
            QVERIFY(rentOut(db, sampleContract(QStringLiteral("T-2"), kCar, c.office.zhang)).ok());
    }

    // Two counters at once, one sending the car to 东站店 while the other rents it out or books
    // it at 总店: whichever comes second is refused, by the database when the action's own
    // reading came too early; never both.
    void transferRacing_data()
    {
        QTest::addColumn<QString>("first");  // what the first counter stores, still uncommitted
        QTest::addColumn<QString>("second"); // what the second then tries
        QTest::addColumn<QString>("said");   // the second's refusal (one of, split by |)
        QTest::newRow("a transfer, then a rent-out") << "transfer"
                                                     << "rent-out"
                                                     << "途中";
        QTest::newRow("a rent-out, then a transfer") << "rent-out"
                                                     << "transfer"
                                                     << "该车已租出未还";
        QTest::newRow("a transfer, then a booking here") << "transfer"
                                                         << "booking"
                                                         << "途中|该车在取车时间不在所选的取车网点";
        QTest::newRow("a booking here, then a transfer") << "booking"
                                                         << "transfer"
                                                         << "该车有未取车的预约";
    }
    void transferRacing()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, said);
        TestDatabase t(engine);
        const Chain c = addChain(gCurrentDb());
        AtBranch at(QStringLiteral("总店"));
        std::unique_ptr<clsCurrentDb> one = t.connect();
        std::unique_ptr<clsCurrentDb> other = t.connect();
        const qint64 car = vehicleId(*one, kCar);
        const QDateTime pickup(QDate(2030, 6, 10), QTime(10, 0));
        one->executeScript(begin(t.engine()));
        if (first == QLatin1String("transfer"))
            one->ExeSql(
                QStringLiteral("insert into \"调车记录\" (\"车辆ID\",\"调出网点ID\",\"调入网点ID\",\"出发时间\") "
                               "values (?, ?, ?, ?)"),
                {car, c.head, c.east, QDateTime(QDate(2030, 6, 1), QTime(10, 0))});
        else if (first == QLatin1String("rent-out"))
            one->ExeSql(QStringLiteral("insert into \"汽车租赁信息\" (\"合同编号\",\"车牌ID\",\"客户ID\",\"租赁模式\","
                                       "\"租车时间\",\"还车时间\",\"合同状态\") values ('T-1', ?, ?, ?, ?, ?, '出租')"),
                        {kCar, c.office.zhang, modes::daily, QDateTime(QDate(2008, 5, 2), QTime(10, 0)),
                         QDateTime(QDate(2008, 5, 5), QTime(10, 0))});
        else
            one->ExeSql(
                QStringLiteral("insert into \"预约信息\" (\"预约编号\",\"车牌ID\",\"客户ID\",\"取车时间\",\"还车时间\","
                               "\"取车网点ID\") values ('Y1', ?, ?, ?, ?, ?)"),
                {kCar, c.office.zhang, pickup, pickup.addDays(2), c.head});
        ActionResult late;
        std::thread racing([&] {
            if (second == QLatin1String("rent-out")) {
                late = rentOut(*other, sampleContract(QStringLiteral("T-2"), kCar, c.office.wang));
            } else if (second == QLatin1String("transfer")) {
                late = transferOut(*other, toEast(*other, c));
            } else {
                ReservationValues b;
                b.number = QStringLiteral("Y2");
                b.plate = kCar;
                b.customer = c.office.wang;
                b.pickup = pickup;
                b.plannedReturn = pickup.addDays(2);
                late = bookReservation(*other, b);
            }
        });
        QTest::qWait(300);
        one->executeScript(QStringLiteral("COMMIT"));
        racing.join();
        QVERIFY(!late.ok());
        bool named = false;
        for (const QString& refusal : said.split(QLatin1Char('|')))
            named = named || late.message.contains(refusal);
        QVERIFY2(named, qPrintable(late.message));
        const auto count = [&](const char* table) {
            return int(t.scalar(QStringLiteral("select count(*) from \"%1\"").arg(QString::fromUtf8(table))));
        };
        QCOMPARE(count("调车记录"), first == QLatin1String("transfer") ? 1 : 0);
        QCOMPARE(count("汽车租赁信息"), first == QLatin1String("rent-out") ? 1 : 0);
        QCOMPARE(count("预约信息"), first == QLatin1String("booking") ? 1 : 0);
    }

    // An office of version 7 becomes a chain of one branch, named from its details (or "总店"):
    // every car at it, every contract and booking at it, and nothing else to ask.
    void upgradeOfVersion7_data()
    {
        QTest::addColumn<QString>("officeName");
        QTest::addColumn<QString>("branch");
        QTest::newRow("named office") << "顺风租车行"
                                      << "顺风租车行";
        QTest::newRow("office without details") << ""
                                                << "总店";
    }
    void upgradeOfVersion7()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, officeName);
        QFETCH(QString, branch);
        TestDatabase t(engine);
        Office o;
        {
            clsCurrentDb& db = gCurrentDb();
            o = addOffice(db);
            QVERIFY(rentOut(db, sampleContract(QStringLiteral("U-1"), kCar, o.zhang)).ok());
            const ContractValues open = sampleContract(QStringLiteral("U-2"), QStringLiteral("京B45678"), o.wang);
            QVERIFY(rentOut(db, open).ok());
            QVERIFY(settleContract(db, contractId(db, QStringLiteral("U-1")),
                                   sampleSettlement(sampleContract(QStringLiteral("U-1"), kCar, o.zhang), 810))
                        .ok());
            if (!officeName.isEmpty())
                db.ExeSql(QStringLiteral("insert into \"公司信息\" (\"公司名称\") values (?)"), {officeName});
        }
        setCurrentDb(nullptr);
        {
            // What version 7 had: none of the chain's tables, columns or rules.
            clsCurrentDb old(t.location(), clsCurrentDb::SchemaCheck::TablesOnly);
            for (const char* table : {"异地还车费", "调车记录", "车辆网点", "网点信息"})
                old.executeScript(QStringLiteral("DROP TABLE \"%1\"%2")
                                      .arg(QString::fromUtf8(table), old.engine() == EngineKind::Postgres
                                                                         ? QStringLiteral(" CASCADE")
                                                                         : QString()));
            for (const char* trigger : {"cr_contract_terms_place_insert",
                                        "cr_contract_terms_place_update",
                                        "cr_contract_terms_returned_insert",
                                        "cr_contract_terms_returned_update",
                                        "cr_contract_terms_branch_insert",
                                        "cr_contract_terms_branch_update",
                                        "cr_reservation_branch_insert",
                                        "cr_reservation_branch_update",
                                        "cr_reservation_pickup_branch_insert",
                                        "cr_reservation_pickup_branch_update",
                                        "cr_vehicle_place_new",
                                        "cr_vehicle_transfer_delete",
                                        "cr_contract_branch_insert",
                                        "cr_contract_branch_update",
                                        "cr_vehicle_id_named_by_vehicle_branch",
                                        "cr_vehicle_id_named_by_transfer",
                                        "cr_vehicle_branch_follows_parent",
                                        "cr_contract_terms_whole_numbers_insert",
                                        "cr_contract_terms_whole_numbers_update",
                                        "cr_reservation_whole_numbers_insert",
                                        "cr_reservation_whole_numbers_update"}) {
                if (old.engine() == EngineKind::Sqlite)
                    old.executeScript(QStringLiteral("DROP TRIGGER IF EXISTS \"%1\"").arg(QString::fromUtf8(trigger)));
            }
            if (old.engine() == EngineKind::Postgres)
                old.executeScript(
                    QStringLiteral("DROP FUNCTION IF EXISTS \"cr_contract_terms_place\"() CASCADE; DROP "
                                   "FUNCTION IF EXISTS \"cr_contract_terms_returned\"() CASCADE; DROP "
                                   "FUNCTION IF EXISTS \"cr_contract_terms_branch\"() CASCADE; DROP "
                                   "FUNCTION IF EXISTS \"cr_reservation_branch\"() CASCADE; DROP FUNCTION "
                                   "IF EXISTS \"cr_reservation_pickup_branch\"() CASCADE"));
            old.executeScript(QStringLiteral("DROP INDEX IF EXISTS \"ix合同条款_取车网点ID\"; DROP INDEX IF EXISTS "
                                             "\"ix预约信息_取车网点ID\""));
            for (const char* column : {"取车网点ID", "还车网点ID", "实际还车网点ID", "异地还车费"})
                old.executeScript(
                    QStringLiteral("ALTER TABLE \"合同条款\" DROP COLUMN \"%1\"").arg(QString::fromUtf8(column)));
            for (const char* column : {"取车网点ID", "还车网点ID"})
                old.executeScript(
                    QStringLiteral("ALTER TABLE \"预约信息\" DROP COLUMN \"%1\"").arg(QString::fromUtf8(column)));
            old.executeScript(old.engine() == EngineKind::Sqlite
                                  ? QStringLiteral("PRAGMA user_version = 7")
                                  : QStringLiteral("UPDATE \"数据库版本\" SET \"版本\" = 7"));
            QCOMPARE(schemaVersion(old), 7);
            QCOMPARE(upgradeSchema(old), 8);
            QCOMPARE(findSchemaDifferences(old), QStringList());
        }
        setCurrentDb(t.connect());
        clsCurrentDb& db = gCurrentDb();
        const std::vector<Branch> branches = readBranches(db);
        QCOMPARE(int(branches.size()), 1);
        QCOMPARE(branches[0].name, branch);
        const QString id = QString::number(branches[0].id);
        QCOMPARE(
            t.text(QStringLiteral("select count(*) || '/' || min(\"所属网点ID\") || '/' || max(\"当前网点ID\") from "
                                  "\"车辆网点\"")),
            QStringLiteral("3/%1/%1").arg(id));
        QCOMPARE(t.text(QStringLiteral("select COALESCE(CAST(\"取车网点ID\" AS VARCHAR), '-') || '/' || "
                                       "COALESCE(CAST(\"还车网点ID\" AS VARCHAR), '-') || '/' || "
                                       "COALESCE(CAST(\"实际还车网点ID\" AS VARCHAR), '-') || '/' || "
                                       "CAST(\"异地还车费\" AS INTEGER) from \"合同条款\" order by \"合同ID\"")),
                 QStringLiteral("%1/%1/%1/0").arg(id));
        // A single office asks nothing: the one branch is every workstation's.
        QCOMPARE(workstationBranchName(), QString());
        QCOMPARE(workstationBranchId(db), std::optional<qint64>(branches[0].id));
        // The open contract is settled at it, with no one-way fee.
        const ContractValues open = sampleContract(QStringLiteral("U-2"), QStringLiteral("京B45678"), o.wang);
        QVERIFY(settleContract(db, contractId(db, open.number), sampleSettlement(open, 810)).ok());
        QCOMPARE(t.scalar(QStringLiteral("select count(*) from \"合同条款\" where \"实际还车网点ID\" = ? and "
                                         "\"异地还车费\" = 0"),
                          {branches[0].id}),
                 2.0);
        QCOMPARE(branchName(db, QStringLiteral("京B45678")), branch);
        setCurrentDb(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestChainTransfers)
#include "tst_chain_transfers.moc"
