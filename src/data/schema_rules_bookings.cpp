#include "data/reservation_table.h"
#include "data/schema_rule_kit.h"

namespace schemarules {

// Bookings ahead. SQLite writes one transaction at a time (BEGIN IMMEDIATE), so a check inside the
// writing statement sees every booking already stored; on PostgreSQL every check first locks the
// vehicle row, so that two workstations booking or renting one car at the same moment follow
// one another and the second sees the first's row.

namespace {

using namespace reservation;
const QString kNoVehicle = QStringLiteral("没有这个车牌号码的车辆, 不能预约!");
const QString kNoCustomer = QStringLiteral("没有这个客户, 不能预约!");
const QString kVehicleReserved = QStringLiteral("该车有未取车的预约, 不能删除!");
const QString kCustomerReserved = QStringLiteral("该客户有未取车的预约, 不能删除!");
const QString kPickupContract = QStringLiteral("已取车的预约必须对应一份同车同客户的合同!");

// Conditions shared by both engines, over the row NEW (or OLD).
QString otherBookingOverlapping(const QString& extra = QString())
{
    return QStringLiteral("\"预约信息\" p WHERE p.\"车牌ID\" = NEW.\"车牌ID\" AND p.\"预约状态\" = '预约' AND "
                          "p.\"ID\" IS DISTINCT FROM NEW.\"ID\" AND p.\"取车时间\" < NEW.\"还车时间\" AND "
                          "NEW.\"取车时间\" < p.\"还车时间\"") +
           extra;
}

// The car's open contract past its planned return by the database's own clock: the car is not
// back, so no booking of it can be kept, whatever its period.
QString lateContractOf(EngineKind engine)
{
    return QStringLiteral("\"汽车租赁信息\" k WHERE k.\"车牌ID\" = NEW.\"车牌ID\" AND k.\"合同状态\" = '出租' AND "
                          "k.\"还车时间\" < %1")
        .arg(databaseNowSql(engine));
}

QString openContractOverlapping()
{
    return QStringLiteral("\"汽车租赁信息\" k WHERE k.\"车牌ID\" = NEW.\"车牌ID\" AND k.\"合同状态\" = '出租' AND "
                          "k.\"租车时间\" < NEW.\"还车时间\" AND NEW.\"取车时间\" < k.\"还车时间\"");
}

// A contract going out over a booking of somebody else (the customer's own booking is the one
// being picked up).
QString bookingOfOtherCustomer()
{
    return QStringLiteral("\"预约信息\" p WHERE p.\"车牌ID\" = NEW.\"车牌ID\" AND p.\"预约状态\" = '预约' AND "
                          "p.\"客户ID\" IS DISTINCT FROM NEW.\"客户ID\" AND p.\"取车时间\" < NEW.\"还车时间\" AND "
                          "NEW.\"租车时间\" < p.\"还车时间\"");
}

const QString kVehicleExists =
    QStringLiteral("EXISTS (SELECT 1 FROM \"车辆信息\" w WHERE w.\"车牌号码\" = NEW.\"车牌ID\")");

QString customerExists()
{
    return QStringLiteral("EXISTS (SELECT 1 FROM \"客户信息\" c WHERE %1 = NEW.\"客户ID\")")
        .arg(customerTextOf(QStringLiteral("c")));
}

// A vehicle row whose plate no other vehicle shares.
const QString kLastVehicleWithPlate = QStringLiteral(
    "NOT EXISTS (SELECT 1 FROM \"车辆信息\" w WHERE w.\"车牌号码\" = OLD.\"车牌号码\" AND w.\"ID\" <> OLD.\"ID\")");

const QString kBookedVehicle = QStringLiteral(
    "EXISTS (SELECT 1 FROM \"预约信息\" p WHERE p.\"车牌ID\" = OLD.\"车牌号码\" AND p.\"预约状态\" = '预约')");

QString bookedCustomer()
{
    return QStringLiteral("EXISTS (SELECT 1 FROM \"预约信息\" p WHERE p.\"客户ID\" = %1 AND p.\"预约状态\" = '预约')")
        .arg(customerTextOf(QStringLiteral("OLD")));
}

QString carryPlate()
{
    return QStringLiteral("UPDATE \"预约信息\" SET \"车牌ID\" = NEW.\"车牌号码\" WHERE \"车牌ID\" = OLD.\"车牌号码\" "
                          "AND NOT EXISTS (SELECT 1 FROM \"车辆信息\" w WHERE w.\"车牌号码\" = OLD.\"车牌号码\");\n");
}

QString carryCustomer()
{
    return carryCustomerInto("预约信息");
}

// An update that only carries a renamed plate or customer over (the old text names nothing any
// more) and leaves the period and the state alone: the row's bookings and contracts stand as
// they stood, and the other side of the rename follows a moment later, so it is not checked.
// `same` is the engine's null-safe equality.
QString carriedRename(const char* start, const char* end, const char* state, const QString& same)
{
    return QStringLiteral("(OLD.\"%1\" %4 NEW.\"%1\" AND OLD.\"%2\" %4 NEW.\"%2\" AND OLD.\"%3\" %4 NEW.\"%3\" AND "
                          "(OLD.\"车牌ID\" %4 NEW.\"车牌ID\" OR NOT EXISTS (SELECT 1 FROM \"车辆信息\" w WHERE "
                          "w.\"车牌号码\" = OLD.\"车牌ID\")) AND (OLD.\"客户ID\" %4 NEW.\"客户ID\" OR NOT EXISTS "
                          "(SELECT 1 FROM \"客户信息\" c WHERE %5 = OLD.\"客户ID\")))")
        .arg(QString::fromUtf8(start), QString::fromUtf8(end), QString::fromUtf8(state), same,
             customerTextOf(QStringLiteral("c")));
}

// The contract a picked-up booking names: of the same car and customer.
QString pickupContract()
{
    return QStringLiteral(
        "k.\"ID\" = NEW.\"合同ID\" AND k.\"车牌ID\" = NEW.\"车牌ID\" AND k.\"客户ID\" = NEW.\"客户ID\"");
}

QString bookingChecksSqlite()
{
    const auto raise = &SqliteRules::raise;
    return raise(kNoVehicle, QStringLiteral("NOT ") + kVehicleExists) +
           raise(kNoCustomer, QStringLiteral("NOT ") + customerExists()) +
           raise(overlapMessage, QStringLiteral("EXISTS (SELECT 1 FROM %1)").arg(otherBookingOverlapping())) +
           raise(contractOverlapMessage, QStringLiteral("EXISTS (SELECT 1 FROM %1)").arg(openContractOverlapping())) +
           raise(lateCarMessage, QStringLiteral("EXISTS (SELECT 1 FROM %1)").arg(lateContractOf(EngineKind::Sqlite)));
}

} // namespace

void addBookingRules(SqliteRules& r)
{
    const auto raise = &SqliteRules::raise;
    const QString contractCheck =
        raise(reservedMessage, QStringLiteral("EXISTS (SELECT 1 FROM %1)").arg(bookingOfOtherCustomer()));
    r.add(QStringLiteral("cr_reservation_insert_check"), QStringLiteral("BEFORE INSERT"), table,
          QStringLiteral("NEW.\"预约状态\" = '预约'"), bookingChecksSqlite());
    r.add(QStringLiteral("cr_reservation_update_check"), QStringLiteral("BEFORE UPDATE"), table,
          QStringLiteral("NEW.\"预约状态\" = '预约' AND NOT %1")
              .arg(carriedRename("取车时间", "还车时间", "预约状态", QStringLiteral("IS"))),
          bookingChecksSqlite());
    const QString pickup =
        raise(kPickupContract,
              QStringLiteral("NOT EXISTS (SELECT 1 FROM \"汽车租赁信息\" k WHERE %1)").arg(pickupContract()));
    r.add(QStringLiteral("cr_reservation_pickup_insert"), QStringLiteral("BEFORE INSERT"), table,
          QStringLiteral("NEW.\"预约状态\" = '已取车'"), pickup);
    r.add(QStringLiteral("cr_reservation_pickup_update"), QStringLiteral("BEFORE UPDATE"), table,
          QStringLiteral("NEW.\"预约状态\" = '已取车' AND (NOT %1 OR OLD.\"合同ID\" IS NOT NEW.\"合同ID\")")
              .arg(carriedRename("取车时间", "还车时间", "预约状态", QStringLiteral("IS"))),
          pickup);
    r.add(QStringLiteral("cr_contract_reservation_insert"), QStringLiteral("BEFORE INSERT"),
          QStringLiteral("汽车租赁信息"), QStringLiteral("NEW.\"合同状态\" = '出租'"), contractCheck);
    r.add(QStringLiteral("cr_contract_reservation_update"),
          QStringLiteral("BEFORE UPDATE OF \"车牌ID\", \"客户ID\", \"租车时间\", \"还车时间\", \"合同状态\""),
          QStringLiteral("汽车租赁信息"),
          QStringLiteral("NEW.\"合同状态\" = '出租' AND NOT %1")
              .arg(carriedRename("租车时间", "还车时间", "合同状态", QStringLiteral("IS"))),
          contractCheck);
    r.add(QStringLiteral("cr_vehicle_reservation_delete"), QStringLiteral("BEFORE DELETE"), QStringLiteral("车辆信息"),
          QString(), raise(kVehicleReserved, kBookedVehicle + QStringLiteral(" AND ") + kLastVehicleWithPlate));
    r.add(QStringLiteral("cr_customer_reservation_delete"), QStringLiteral("BEFORE DELETE"), QStringLiteral("客户信息"),
          QString(), raise(kCustomerReserved, bookedCustomer()));
    r.add(QStringLiteral("cr_vehicle_rename_reservations"), QStringLiteral("AFTER UPDATE OF \"车牌号码\""),
          QStringLiteral("车辆信息"), QStringLiteral("OLD.\"车牌号码\" IS NOT NEW.\"车牌号码\""),
          QStringLiteral("  ") + carryPlate());
    r.add(QStringLiteral("cr_customer_rename_reservations"), QStringLiteral("AFTER UPDATE"), QStringLiteral("客户信息"),
          QStringLiteral("%1 IS NOT %2")
              .arg(customerTextOf(QStringLiteral("OLD")), customerTextOf(QStringLiteral("NEW"))),
          QStringLiteral("  ") + carryCustomer());
}

void addBookingRules(PostgresRules& r)
{
    const auto raise = &PostgresRules::raise;
    // Names the booking in the way: its number and its customer.
    const auto raiseNaming = [](const QString& message, const QString& from) {
        return QStringLiteral("  SELECT p.\"预约编号\", p.\"客户ID\" INTO other FROM %1 ORDER BY p.\"取车时间\" "
                              "LIMIT 1;\n  IF FOUND THEN RAISE EXCEPTION '%% (预约编号 %%, 客户 %%)', %2, "
                              "other.\"预约编号\", other.\"客户ID\" USING ERRCODE = 'check_violation'; END IF;\n")
            .arg(from, sqlText(message))
            .replace(QStringLiteral("%%"), QStringLiteral("%"));
    };
    const QString lockVehicle =
        QStringLiteral("  PERFORM 1 FROM \"车辆信息\" WHERE \"车牌号码\" = NEW.\"车牌ID\" FOR UPDATE;\n");
    const QString carried = carriedRename("取车时间", "还车时间", "预约状态", QStringLiteral("IS NOT DISTINCT FROM"));
    // A picked-up booking names the contract made from it, held like the booking's car.
    QString booking =
        QStringLiteral("  IF NEW.\"预约状态\" = '已取车' AND (TG_OP = 'INSERT' OR NOT %1 OR OLD.\"合同ID\" IS "
                       "DISTINCT FROM NEW.\"合同ID\") THEN\n%2  END IF;\n")
            .arg(carried,
                 PostgresRules::lockOrRaise(kPickupContract, QStringLiteral("\"汽车租赁信息\" k"), pickupContract()));
    booking += QStringLiteral("  IF NEW.\"预约状态\" IS DISTINCT FROM '预约' OR (TG_OP = 'UPDATE' AND %1) THEN\n    "
                              "RETURN NEW;\n  END IF;\n")
                   .arg(carried);
    booking += lockVehicle;
    booking += raise(kNoVehicle, QStringLiteral("NOT ") + kVehicleExists);
    // The customer is held like the car: a rename or a delete of them on another workstation
    // waits for this booking, then carries it over or sees it.
    booking +=
        PostgresRules::lockOrRaise(kNoCustomer, QStringLiteral("\"客户信息\" c"),
                                   QStringLiteral("%1 = NEW.\"客户ID\"").arg(customerTextOf(QStringLiteral("c"))));
    booking += raiseNaming(overlapMessage, otherBookingOverlapping());
    booking +=
        raise(contractOverlapMessage, QStringLiteral("EXISTS (SELECT 1 FROM %1)").arg(openContractOverlapping()));
    // Names the late contract and since when it is due.
    booking +=
        QStringLiteral("  SELECT k.\"合同编号\", k.\"还车时间\" INTO late FROM %1 LIMIT 1;\n  IF FOUND THEN RAISE "
                       "EXCEPTION '%% (合同编号 %%, 应还 %%)', %2, late.\"合同编号\", late.\"还车时间\" USING "
                       "ERRCODE = 'check_violation'; END IF;\n")
            .arg(lateContractOf(EngineKind::Postgres), sqlText(lateCarMessage))
            .replace(QStringLiteral("%%"), QStringLiteral("%"));
    r.add(QStringLiteral("cr_reservation_check"), QStringLiteral("BEFORE INSERT OR UPDATE"), table, booking,
          QStringLiteral("NEW"), QStringLiteral("other record;\n  late record;"));

    QString contract =
        QStringLiteral("  IF NEW.\"合同状态\" IS DISTINCT FROM '出租' OR (TG_OP = 'UPDATE' AND %1) THEN\n    RETURN "
                       "NEW;\n  END IF;\n")
            .arg(carriedRename("租车时间", "还车时间", "合同状态", QStringLiteral("IS NOT DISTINCT FROM")));
    contract += lockVehicle;
    contract += raiseNaming(reservedMessage, bookingOfOtherCustomer());
    r.add(QStringLiteral("cr_contract_reservation_check"), QStringLiteral("BEFORE INSERT OR UPDATE"),
          QStringLiteral("汽车租赁信息"), contract, QStringLiteral("NEW"), QStringLiteral("other record;"),
          QStringLiteral("NEW.\"合同状态\" = '出租'"));
    r.add(QStringLiteral("cr_vehicle_reservation_delete"), QStringLiteral("BEFORE DELETE"), QStringLiteral("车辆信息"),
          raise(kVehicleReserved, kBookedVehicle + QStringLiteral(" AND ") + kLastVehicleWithPlate),
          QStringLiteral("OLD"));
    r.add(QStringLiteral("cr_customer_reservation_delete"), QStringLiteral("BEFORE DELETE"), QStringLiteral("客户信息"),
          raise(kCustomerReserved, bookedCustomer()), QStringLiteral("OLD"));
    r.add(QStringLiteral("cr_vehicle_rename_reservations"), QStringLiteral("AFTER UPDATE"), QStringLiteral("车辆信息"),
          QStringLiteral("  IF OLD.\"车牌号码\" IS DISTINCT FROM NEW.\"车牌号码\" THEN\n    %1  END IF;\n")
              .arg(carryPlate()),
          QStringLiteral("NULL"));
    r.add(QStringLiteral("cr_customer_rename_reservations"), QStringLiteral("AFTER UPDATE"), QStringLiteral("客户信息"),
          QStringLiteral("  IF %1 IS DISTINCT FROM %2 THEN\n    %3  END IF;\n")
              .arg(customerTextOf(QStringLiteral("OLD")), customerTextOf(QStringLiteral("NEW")), carryCustomer()),
          QStringLiteral("NULL"));
}

} // namespace schemarules
