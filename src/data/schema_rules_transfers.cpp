// The chain's rules on the cars: a car goes out only at the branch where it is and not while it
// is on its way to another; a transfer under way starts where the car is, with the car back and
// no booking it would leave at the wrong branch, ends once (arrived or called off) and an arrival
// puts the car at its destination (a finished one may be recorded as history: it moves no car);
// a booking's pick-up branch is where the car will be then; a settled return puts the car where
// it came back. On PostgreSQL every rule that reads where a car is first holds the car's row
// (车辆信息), as the contract and booking rules do, so a rent-out, a transfer and a booking of
// one car on two workstations follow one another.
#include "data/schema_rule_kit.h"

namespace schemarules {

namespace {

const QString kInTransit = QStringLiteral("该车正在调车途中, 不能出租!");
const QString kWrongBranch = QStringLiteral("该车不在取车网点, 不能在此出租!");
const QString kBookedElsewhere =
    QStringLiteral("该车还车后已有在其它网点取车的预约, 约定还车网点必须是该预约的取车网点!");
const QString kReturnBeforeSettled = QStringLiteral("合同还没有结算, 不能设定实际还车网点!");
const QString kNoVehicle = QStringLiteral("没有这辆车, 不能调车!");
const QString kNotAtOrigin = QStringLiteral("该车不在调出网点, 不能调出!");
const QString kRentedOut = QStringLiteral("该车已租出未还, 不能调车!");
const QString kSecondTransfer = QStringLiteral("该车已在调车途中, 不能再次调车!");
const QString kBookingLeftBehind =
    QStringLiteral("该车有未取车的预约, 调车后将不在预约的取车网点或到得太晚, 不能调车!");
const QString kTransferDone = QStringLiteral("已到达或已取消的调车记录不能修改!");
const QString kTransferFixed = QStringLiteral("调车途中不能更改车辆或网点, 请取消后重新调车!");
const QString kBookingBranch = QStringLiteral("该车在取车时间不在所选的取车网点, 不能预约!");

// The car of contract row NEW is on its way to another branch.
const QString kContractCarMoving = QStringLiteral(
    "EXISTS (SELECT 1 FROM \"调车记录\" t JOIN \"车辆信息\" w ON w.\"ID\" = t.\"车辆ID\" WHERE w.\"车牌号码\" = "
    "NEW.\"车牌ID\" AND t.\"调车状态\" = '在途')");

// Where the car with plate `plate` is now is not `branch`.
QString carNotAt(const QString& plate, const QString& branch)
{
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM \"车辆网点\" vb JOIN \"车辆信息\" w ON w.\"ID\" = vb.\"车辆ID\" "
                          "WHERE w.\"车牌号码\" = %1 AND vb.\"当前网点ID\" = %2)")
        .arg(plate, branch);
}

// An open contract moved to another car whose terms name where it went out: the new car must be there.
const QString kMovedAwayFromPickup =
    QStringLiteral(
        "EXISTS (SELECT 1 FROM \"合同条款\" tt WHERE tt.\"合同ID\" = NEW.\"ID\" AND tt.\"取车网点ID\" IS NOT "
        "NULL AND %1)")
        .arg(carNotAt(QStringLiteral("NEW.\"车牌ID\""), QStringLiteral("tt.\"取车网点ID\"")));

// Conditions over a 合同条款 row NEW, through its contract k.
QString termsContractIs(const QString& state)
{
    return QStringLiteral(
               "EXISTS (SELECT 1 FROM \"汽车租赁信息\" k WHERE k.\"ID\" = NEW.\"合同ID\" AND k.\"合同状态\" = "
               "'%1')")
        .arg(state);
}

const QString kPickupElsewhere =
    QStringLiteral(
        "EXISTS (SELECT 1 FROM \"汽车租赁信息\" k WHERE k.\"ID\" = NEW.\"合同ID\" AND k.\"合同状态\" = '出租' "
        "AND %1)")
        .arg(carNotAt(QStringLiteral("k.\"车牌ID\""), QStringLiteral("NEW.\"取车网点ID\"")));

const QString kLaterBookingElsewhere = QStringLiteral(
    "EXISTS (SELECT 1 FROM \"汽车租赁信息\" k JOIN \"预约信息\" p ON p.\"车牌ID\" = k.\"车牌ID\" AND p.\"预约状态\" = "
    "'预约' WHERE k.\"ID\" = NEW.\"合同ID\" AND k.\"合同状态\" = '出租' AND p.\"取车时间\" >= k.\"还车时间\" AND "
    "p.\"取车网点ID\" IS NOT NULL AND p.\"取车网点ID\" <> NEW.\"还车网点ID\")");

// The settled car goes to where it came back, unless it is out or on its way again, or this is
// not its latest contract (the terms of an older one written again move nothing).
const QString kMoveReturnedCar = QStringLiteral(
    "UPDATE \"车辆网点\" SET \"当前网点ID\" = NEW.\"实际还车网点ID\" WHERE \"车辆ID\" IN (SELECT w.\"ID\" FROM "
    "\"车辆信息\" w JOIN \"汽车租赁信息\" k ON k.\"车牌ID\" = w.\"车牌号码\" WHERE k.\"ID\" = NEW.\"合同ID\" AND "
    "k.\"合同状态\" = '归还' AND NOT EXISTS (SELECT 1 FROM \"汽车租赁信息\" k2 WHERE k2.\"车牌ID\" = k.\"车牌ID\" AND "
    "k2.\"租车时间\" > k.\"租车时间\")) AND \"当前网点ID\" IS DISTINCT FROM NEW.\"实际还车网点ID\" AND NOT EXISTS "
    "(SELECT 1 "
    "FROM \"车辆信息\" w JOIN \"汽车租赁信息\" k ON k.\"车牌ID\" = w.\"车牌号码\" AND k.\"合同状态\" = '出租' WHERE "
    "w.\"ID\" = \"车辆网点\".\"车辆ID\") AND NOT EXISTS (SELECT 1 FROM \"调车记录\" t WHERE t.\"车辆ID\" = "
    "\"车辆网点\".\"车辆ID\" AND t.\"调车状态\" = '在途');\n");

// Transfers, over the row NEW of 调车记录.
const QString kVehicleThere = QStringLiteral("EXISTS (SELECT 1 FROM \"车辆信息\" w WHERE w.\"ID\" = NEW.\"车辆ID\")");
const QString kNotAtOriginNow =
    QStringLiteral("NOT EXISTS (SELECT 1 FROM \"车辆网点\" vb WHERE vb.\"车辆ID\" = NEW.\"车辆ID\" AND "
                   "vb.\"当前网点ID\" = NEW.\"调出网点ID\")");
const QString kOutOnContract =
    QStringLiteral("EXISTS (SELECT 1 FROM \"车辆信息\" w JOIN \"汽车租赁信息\" k ON k.\"车牌ID\" = w.\"车牌号码\" AND "
                   "k.\"合同状态\" = '出租' WHERE w.\"ID\" = NEW.\"车辆ID\")");
const QString kOtherTransfer =
    QStringLiteral("EXISTS (SELECT 1 FROM \"调车记录\" t WHERE t.\"车辆ID\" = NEW.\"车辆ID\" AND t.\"调车状态\" = "
                   "'在途' AND t.\"ID\" IS DISTINCT FROM NEW.\"ID\")");
// A booking waiting for the car that the car, arriving at NEW's destination when NEW says, would
// not meet: picked up elsewhere, or before it arrives (an unknown arrival meets none).
const QString kBookingMissed = QStringLiteral(
    "EXISTS (SELECT 1 FROM \"车辆信息\" w JOIN \"预约信息\" p ON p.\"车牌ID\" = w.\"车牌号码\" AND p.\"预约状态\" = "
    "'预约' WHERE w.\"ID\" = NEW.\"车辆ID\" AND p.\"取车网点ID\" IS NOT NULL AND (p.\"取车网点ID\" <> "
    "NEW.\"调入网点ID\" OR NEW.\"到达时间\" IS NULL OR p.\"取车时间\" < NEW.\"到达时间\"))");
const QString kArrive =
    QStringLiteral("UPDATE \"车辆网点\" SET \"当前网点ID\" = NEW.\"调入网点ID\" WHERE \"车辆ID\" = NEW.\"车辆ID\";\n");

QString transferEnded()
{
    return QStringLiteral("OLD.\"调车状态\" <> '在途' AND (%1 OR %2 OR %3 OR %4 OR %5 OR %6)")
        .arg(changed(QStringLiteral("调车状态")), changed(QStringLiteral("车辆ID")),
             changed(QStringLiteral("调出网点ID")), changed(QStringLiteral("调入网点ID")),
             changed(QStringLiteral("出发时间")), changed(QStringLiteral("到达时间")));
}

QString transferMoved()
{
    return QStringLiteral("OLD.\"调车状态\" = '在途' AND (%1 OR %2 OR %3)")
        .arg(changed(QStringLiteral("车辆ID")), changed(QStringLiteral("调出网点ID")),
             changed(QStringLiteral("调入网点ID")));
}

// A transfer still under way whose expected arrival changed.
QString arrivalMoved()
{
    return QStringLiteral("OLD.\"调车状态\" = '在途' AND NEW.\"调车状态\" = '在途' AND ") +
           changed(QStringLiteral("到达时间"));
}

// Where the car of booking NEW will be at its pick-up: at the destination of its transfer under
// way if that arrives by then (nowhere otherwise), else where its open contract is to come
// back, else where it is now.
const QString kBranchAtPickup = QStringLiteral(
    "(CASE WHEN EXISTS (SELECT 1 FROM \"调车记录\" t JOIN \"车辆信息\" w ON w.\"ID\" = t.\"车辆ID\" WHERE "
    "w.\"车牌号码\" = NEW.\"车牌ID\" AND t.\"调车状态\" = '在途') THEN (SELECT t.\"调入网点ID\" FROM \"调车记录\" t "
    "JOIN \"车辆信息\" w ON w.\"ID\" = t.\"车辆ID\" WHERE w.\"车牌号码\" = NEW.\"车牌ID\" AND t.\"调车状态\" = '在途' "
    "AND t.\"到达时间\" <= NEW.\"取车时间\" LIMIT 1) WHEN EXISTS (SELECT 1 FROM \"汽车租赁信息\" k JOIN \"合同条款\" "
    "tt "
    "ON tt.\"合同ID\" = k.\"ID\" WHERE k.\"车牌ID\" = NEW.\"车牌ID\" AND k.\"合同状态\" = '出租' AND "
    "tt.\"还车网点ID\" IS NOT NULL) THEN (SELECT tt.\"还车网点ID\" FROM \"汽车租赁信息\" k JOIN \"合同条款\" tt ON "
    "tt.\"合同ID\" = k.\"ID\" WHERE k.\"车牌ID\" = NEW.\"车牌ID\" AND k.\"合同状态\" = '出租' LIMIT 1) ELSE (SELECT "
    "vb.\"当前网点ID\" FROM \"车辆网点\" vb JOIN \"车辆信息\" w ON w.\"ID\" = vb.\"车辆ID\" WHERE w.\"车牌号码\" = "
    "NEW.\"车牌ID\" ORDER BY w.\"ID\" LIMIT 1) END)");

QString bookingBranchChanged()
{
    return QStringLiteral("(%1 OR %2 OR %3)")
        .arg(changed(QStringLiteral("取车网点ID")), changed(QStringLiteral("取车时间")),
             changed(QStringLiteral("车牌ID")));
}

const QString kBookingBranchWrong = kBranchAtPickup + QStringLiteral(" IS DISTINCT FROM NEW.\"取车网点ID\"");

QString openingContract(bool update)
{
    if (!update)
        return QStringLiteral("NEW.\"合同状态\" = '出租'");
    return QStringLiteral("NEW.\"合同状态\" = '出租' AND (OLD.\"合同状态\" IS DISTINCT FROM '出租' OR %1)")
        .arg(changed(QStringLiteral("车牌ID")));
}

const QString kLockContractCar =
    QStringLiteral("  PERFORM 1 FROM \"车辆信息\" WHERE \"车牌号码\" = NEW.\"车牌ID\" FOR UPDATE;\n");
const QString kLockTermsCar = QStringLiteral("  PERFORM 1 FROM \"车辆信息\" w WHERE w.\"车牌号码\" = (SELECT "
                                             "k.\"车牌ID\" FROM \"汽车租赁信息\" k WHERE k.\"ID\" = "
                                             "NEW.\"合同ID\") FOR UPDATE;\n");

} // namespace

void addTransferRules(SqliteRules& r)
{
    const auto raise = &SqliteRules::raise;
    const QString contracts = QStringLiteral("汽车租赁信息");
    const QString terms = QStringLiteral("合同条款");
    const QString transfers = QStringLiteral("调车记录");
    r.add(QStringLiteral("cr_contract_branch_insert"), QStringLiteral("BEFORE INSERT"), contracts,
          openingContract(false), raise(kInTransit, kContractCarMoving));
    r.add(QStringLiteral("cr_contract_branch_update"), QStringLiteral("BEFORE UPDATE"), contracts,
          openingContract(true),
          raise(kInTransit, kContractCarMoving) +
              raise(kWrongBranch, changed(QStringLiteral("车牌ID")) + QStringLiteral(" AND ") + kMovedAwayFromPickup));
    const auto termsChecks = [&](bool update) {
        const auto when = [&](const char* c) {
            return QStringLiteral("NEW.%1 IS NOT NULL%2 AND ")
                .arg(sqlName(QString::fromUtf8(c)),
                     update ? QStringLiteral(" AND ") + changed(QString::fromUtf8(c)) : QString());
        };
        return raise(kWrongBranch, when("取车网点ID") + kPickupElsewhere) +
               raise(kBookedElsewhere, when("还车网点ID") + kLaterBookingElsewhere) +
               raise(kReturnBeforeSettled,
                     when("实际还车网点ID") + QStringLiteral("NOT ") + termsContractIs(QStringLiteral("归还")));
    };
    r.add(QStringLiteral("cr_contract_terms_place_insert"), QStringLiteral("BEFORE INSERT"), terms, QString(),
          termsChecks(false));
    r.add(QStringLiteral("cr_contract_terms_place_update"), QStringLiteral("BEFORE UPDATE"), terms, QString(),
          termsChecks(true));
    r.add(QStringLiteral("cr_contract_terms_returned_insert"), QStringLiteral("AFTER INSERT"), terms,
          QStringLiteral("NEW.\"实际还车网点ID\" IS NOT NULL"), QStringLiteral("  ") + kMoveReturnedCar);
    r.add(QStringLiteral("cr_contract_terms_returned_update"), QStringLiteral("AFTER UPDATE OF \"实际还车网点ID\""),
          terms, QStringLiteral("NEW.\"实际还车网点ID\" IS NOT NULL AND ") + changed(QStringLiteral("实际还车网点ID")),
          QStringLiteral("  ") + kMoveReturnedCar);
    const QString startChecks = raise(kNoVehicle, QStringLiteral("NOT ") + kVehicleThere) +
                                raise(kNotAtOrigin, kNotAtOriginNow) + raise(kRentedOut, kOutOnContract) +
                                raise(kSecondTransfer, kOtherTransfer) + raise(kBookingLeftBehind, kBookingMissed);
    // A finished transfer may be recorded as history: it moves no car.
    r.add(QStringLiteral("cr_transfer_insert_check"), QStringLiteral("BEFORE INSERT"), transfers,
          QStringLiteral("NEW.\"调车状态\" = '在途'"), startChecks);
    r.add(QStringLiteral("cr_transfer_update_check"), QStringLiteral("BEFORE UPDATE"), transfers, QString(),
          raise(kTransferDone, transferEnded()) + raise(kTransferFixed, transferMoved()) +
              raise(kBookingLeftBehind, arrivalMoved() + QStringLiteral(" AND ") + kBookingMissed));
    r.add(QStringLiteral("cr_transfer_arrive"), QStringLiteral("AFTER UPDATE OF \"调车状态\""), transfers,
          QStringLiteral("OLD.\"调车状态\" = '在途' AND NEW.\"调车状态\" = '已到达'"), QStringLiteral("  ") + kArrive);
    r.add(QStringLiteral("cr_vehicle_transfer_delete"), QStringLiteral("BEFORE DELETE"), QStringLiteral("车辆信息"),
          QString(),
          raise(QStringLiteral("该车正在调车途中, 不能删除!"),
                QStringLiteral("EXISTS (SELECT 1 FROM \"调车记录\" t WHERE t.\"车辆ID\" = OLD.\"ID\" AND "
                               "t.\"调车状态\" = '在途')")));
    const QString booking = raise(kBookingBranch, kBookingBranchWrong);
    r.add(QStringLiteral("cr_reservation_pickup_branch_insert"), QStringLiteral("BEFORE INSERT"),
          QStringLiteral("预约信息"), QStringLiteral("NEW.\"预约状态\" = '预约' AND NEW.\"取车网点ID\" IS NOT NULL"),
          booking);
    r.add(QStringLiteral("cr_reservation_pickup_branch_update"), QStringLiteral("BEFORE UPDATE"),
          QStringLiteral("预约信息"),
          QStringLiteral("NEW.\"预约状态\" = '预约' AND NEW.\"取车网点ID\" IS NOT NULL AND (OLD.\"预约状态\" IS NOT "
                         "'预约' OR %1)")
              .arg(bookingBranchChanged()),
          booking);
}

void addTransferRules(PostgresRules& r)
{
    const auto raise = &PostgresRules::raise;
    const QString contracts = QStringLiteral("汽车租赁信息");
    const QString terms = QStringLiteral("合同条款");
    const QString transfers = QStringLiteral("调车记录");
    r.add(QStringLiteral("cr_contract_branch"), QStringLiteral("BEFORE INSERT OR UPDATE"), contracts,
          QStringLiteral("  IF TG_OP = 'UPDATE' AND NOT (%1) THEN\n    RETURN NEW;\n  END IF;\n")
                  .arg(openingContract(true)) +
              kLockContractCar + raise(kInTransit, kContractCarMoving) +
              QStringLiteral("  IF TG_OP = 'UPDATE' AND %1 THEN\n%2  END IF;\n")
                  .arg(changed(QStringLiteral("车牌ID")), raise(kWrongBranch, kMovedAwayFromPickup)),
          QStringLiteral("NEW"), QString(), openingContract(false));
    const auto when = [](const char* c) {
        return QStringLiteral("NEW.%1 IS NOT NULL AND (TG_OP = 'INSERT' OR %2)")
            .arg(sqlName(QString::fromUtf8(c)), changed(QString::fromUtf8(c)));
    };
    r.add(QStringLiteral("cr_contract_terms_place"), QStringLiteral("BEFORE INSERT OR UPDATE"), terms,
          QStringLiteral("  IF %1 OR %2 OR %3 THEN\n")
                  .arg(when("取车网点ID"), when("还车网点ID"), when("实际还车网点ID")) +
              kLockTermsCar + QStringLiteral("  END IF;\n") +
              QStringLiteral("  IF %1 THEN\n%2  END IF;\n")
                  .arg(when("取车网点ID"), raise(kWrongBranch, kPickupElsewhere)) +
              QStringLiteral("  IF %1 THEN\n%2  END IF;\n")
                  .arg(when("还车网点ID"), raise(kBookedElsewhere, kLaterBookingElsewhere)) +
              QStringLiteral("  IF %1 THEN\n%2  END IF;\n")
                  .arg(when("实际还车网点ID"),
                       raise(kReturnBeforeSettled, QStringLiteral("NOT ") + termsContractIs(QStringLiteral("归还")))),
          QStringLiteral("NEW"));
    r.add(QStringLiteral("cr_contract_terms_returned"), QStringLiteral("AFTER INSERT OR UPDATE OF \"实际还车网点ID\""),
          terms, QStringLiteral("  IF %1 THEN\n    %2  END IF;\n").arg(when("实际还车网点ID"), kMoveReturnedCar),
          QStringLiteral("NULL"), QString(), QStringLiteral("NEW.\"实际还车网点ID\" IS NOT NULL"));
    QString transfer = QStringLiteral("  PERFORM 1 FROM \"车辆信息\" WHERE \"ID\" = NEW.\"车辆ID\" FOR UPDATE;\n"
                                      "  IF TG_OP = 'INSERT' AND NEW.\"调车状态\" IS DISTINCT FROM '在途' THEN\n"
                                      "    NULL;\n  ELSIF TG_OP = 'INSERT' THEN\n") +
                       raise(kNoVehicle, QStringLiteral("NOT ") + kVehicleThere) +
                       raise(kNotAtOrigin, kNotAtOriginNow) + raise(kRentedOut, kOutOnContract) +
                       raise(kSecondTransfer, kOtherTransfer) + raise(kBookingLeftBehind, kBookingMissed) +
                       QStringLiteral("  ELSE\n") + raise(kTransferDone, transferEnded()) +
                       raise(kTransferFixed, transferMoved()) +
                       raise(kBookingLeftBehind, arrivalMoved() + QStringLiteral(" AND ") + kBookingMissed) +
                       QStringLiteral("  END IF;\n");
    r.add(QStringLiteral("cr_transfer_check"), QStringLiteral("BEFORE INSERT OR UPDATE"), transfers, transfer,
          QStringLiteral("NEW"));
    r.add(QStringLiteral("cr_transfer_arrive"), QStringLiteral("AFTER UPDATE OF \"调车状态\""), transfers,
          QStringLiteral("  ") + kArrive, QStringLiteral("NULL"), QString(),
          QStringLiteral("OLD.\"调车状态\" = '在途' AND NEW.\"调车状态\" = '已到达'"));
    r.add(QStringLiteral("cr_vehicle_transfer_delete"), QStringLiteral("BEFORE DELETE"), QStringLiteral("车辆信息"),
          raise(QStringLiteral("该车正在调车途中, 不能删除!"),
                QStringLiteral("EXISTS (SELECT 1 FROM \"调车记录\" t WHERE t.\"车辆ID\" = OLD.\"ID\" AND "
                               "t.\"调车状态\" = '在途')")),
          QStringLiteral("OLD"));
    r.add(QStringLiteral("cr_reservation_pickup_branch"), QStringLiteral("BEFORE INSERT OR UPDATE"),
          QStringLiteral("预约信息"),
          QStringLiteral("  IF TG_OP = 'UPDATE' AND NOT (OLD.\"预约状态\" IS DISTINCT FROM '预约' OR %1) THEN\n    "
                         "RETURN NEW;\n  END IF;\n")
                  .arg(bookingBranchChanged()) +
              kLockContractCar + raise(kBookingBranch, kBookingBranchWrong),
          QStringLiteral("NEW"), QString(),
          QStringLiteral("NEW.\"预约状态\" = '预约' AND NEW.\"取车网点ID\" IS NOT NULL"));
}

} // namespace schemarules
