#include "data/schema_rules.h"

#include "data/schema.h"

// The rules guard the money: a contract names its vehicle by the plate text and its customer by
// the customer text, and the settlement looks both up by that text. They are checked by the
// database itself, so that a second workstation, an older copy of the program or a statement
// typed by hand cannot break them either.
//
// - A vehicle named by an open contract ("出租") is "使用中", and a vehicle "使用中" is named by
//   one: opening, moving, settling or deleting a contract sets the vehicle's state; a statement
//   that would set it by hand against the contracts is refused.
// - A vehicle or a customer named by an open contract, and a member type that customers use,
//   cannot be deleted.
// - A new plate, customer name, identity card number or member type name is carried over to the
//   contracts, customers and garage places that name the row by its old text; a deleted
//   vehicle's garage places are free again.

namespace {

const QString kNoVehicle = QStringLiteral("没有这个车牌号码的车辆, 不能出租!");
const QString kSecondContract = QStringLiteral("该车已有未还车的合同, 不能再次出租!");
const QString kNotAvailable = QStringLiteral("该车不是正常状态, 不能出租!");
const QString kRentedByHand = QStringLiteral("该车没有未还车的合同, 不能设为使用中!");
const QString kStillRented = QStringLiteral("该车有未还车的合同, 汽车状态必须是使用中!");
const QString kVehicleInUse = QStringLiteral("该车有未还车的合同, 不能删除!");
const QString kCustomerInUse = QStringLiteral("该客户有未还车的合同, 不能删除!");
const QString kMemberTypeInUse = QStringLiteral("该会员类型正被客户使用, 不能删除!");

// Conditions shared by both engines; %1 is the row (NEW or OLD).
QString openContractOn(const QString& plate, const QString& exceptId = QString())
{
    QString sql = QStringLiteral("EXISTS (SELECT 1 FROM \"汽车租赁信息\" k WHERE k.\"合同状态\" = '出租' AND "
                                 "k.\"车牌ID\" = %1")
                      .arg(plate);
    if (!exceptId.isEmpty())
        sql += QStringLiteral(" AND k.\"ID\" <> %1").arg(exceptId);
    return sql + QLatin1Char(')');
}

QString vehicleWith(const QString& plate, const QString& extra = QString())
{
    return QStringLiteral("EXISTS (SELECT 1 FROM \"车辆信息\" w WHERE w.\"车牌号码\" = %1%2)")
        .arg(plate, extra.isEmpty() ? QString() : QStringLiteral(" AND ") + extra);
}

QString openContractFor(const QString& customerText)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM \"汽车租赁信息\" k WHERE k.\"合同状态\" = '出租' AND "
                          "k.\"客户ID\" = %1)")
        .arg(customerText);
}

QString literal(const QString& text)
{
    QString inner = text;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

// Statements both engines run the same way when a row changes.
QString freeOldVehicle()
{
    return QStringLiteral("UPDATE \"车辆信息\" SET \"汽车状态\" = '正常' WHERE \"车牌号码\" = OLD.\"车牌ID\" AND "
                          "\"汽车状态\" = '使用中' AND NOT ") +
           openContractOn(QStringLiteral("OLD.\"车牌ID\""));
}

QString takeNewVehicle()
{
    return QStringLiteral("UPDATE \"车辆信息\" SET \"汽车状态\" = '使用中' WHERE \"车牌号码\" = NEW.\"车牌ID\" AND "
                          "COALESCE(\"汽车状态\", '') <> '使用中'");
}

// A plate rename: the vehicle's contracts and garage places follow, unless another vehicle
// still has the old plate (then the old text still names a vehicle).
QString carryPlate()
{
    const QString unique =
        QStringLiteral("NOT EXISTS (SELECT 1 FROM \"车辆信息\" w WHERE w.\"车牌号码\" = OLD.\"车牌号码\")");
    return QStringLiteral(
               "UPDATE \"汽车租赁信息\" SET \"车牌ID\" = NEW.\"车牌号码\" WHERE \"车牌ID\" = OLD.\"车牌号码\" "
               "AND %1;\n"
               "UPDATE \"车库信息\" SET \"车牌号\" = NEW.\"车牌号码\" WHERE \"车牌号\" = OLD.\"车牌号码\" "
               "AND OLD.\"车牌号码\" <> '' AND %1;\n")
        .arg(unique);
}

// A deleted vehicle's garage places are free again, unless another vehicle has its plate.
QString freePlaces()
{
    return QStringLiteral("UPDATE \"车库信息\" SET \"车牌号\" = '' WHERE \"车牌号\" = OLD.\"车牌号码\" AND "
                          "OLD.\"车牌号码\" <> '' AND NOT EXISTS (SELECT 1 FROM \"车辆信息\" w WHERE "
                          "w.\"车牌号码\" = OLD.\"车牌号码\");\n");
}

QString carryCustomer()
{
    return QStringLiteral("UPDATE \"汽车租赁信息\" SET \"客户ID\" = %1 WHERE \"客户ID\" = %2;\n")
        .arg(customerTextOf(QStringLiteral("NEW")), customerTextOf(QStringLiteral("OLD")));
}

QString carryMemberType()
{
    return QStringLiteral(
        "UPDATE \"客户信息\" SET \"会员类型\" = NEW.\"会员类型名称\" WHERE \"会员类型\" = "
        "OLD.\"会员类型名称\" AND OLD.\"会员类型名称\" <> '' AND NOT EXISTS (SELECT 1 FROM "
        "\"会员类型信息\" m WHERE m.\"会员类型名称\" = OLD.\"会员类型名称\" AND m.\"ID\" <> OLD.\"ID\");\n");
}

// A contract that opens, or an open contract moved to another plate, and the checks on it.
// An open contract whose old plate no vehicle has any more is the plate being renamed.
QString openingCondition(bool update)
{
    if (!update)
        return QStringLiteral("NEW.\"合同状态\" = '出租'");
    return QStringLiteral("NEW.\"合同状态\" = '出租' AND (COALESCE(OLD.\"合同状态\", '') <> '出租' OR "
                          "COALESCE(OLD.\"车牌ID\", '') <> COALESCE(NEW.\"车牌ID\", ''))");
}

QString renameCondition()
{
    return QStringLiteral("COALESCE(OLD.\"合同状态\", '') = '出租' AND NOT ") +
           vehicleWith(QStringLiteral("OLD.\"车牌ID\""));
}

QString sqliteRules()
{
    const auto raise = [](const QString& message, const QString& when) {
        return QStringLiteral("  SELECT RAISE(ABORT, %1) WHERE %2;\n").arg(literal(message), when);
    };
    const QString newPlate = QStringLiteral("NEW.\"车牌ID\"");
    const QString notAvailable = QStringLiteral("COALESCE(w.\"汽车状态\", '') <> '正常'");
    QString s;

    // Contracts.
    s += QStringLiteral("CREATE TRIGGER \"cr_contract_insert_check\" BEFORE INSERT ON \"汽车租赁信息\" WHEN %1 BEGIN\n")
             .arg(openingCondition(false));
    s += raise(kNoVehicle, QStringLiteral("NOT ") + vehicleWith(newPlate));
    s += raise(kSecondContract, openContractOn(newPlate));
    s += raise(kNotAvailable, vehicleWith(newPlate, notAvailable));
    s += QStringLiteral("END;\n");
    s += QStringLiteral("CREATE TRIGGER \"cr_contract_insert_take\" AFTER INSERT ON \"汽车租赁信息\" WHEN "
                        "NEW.\"合同状态\" = '出租' BEGIN\n  %1;\nEND;\n")
             .arg(takeNewVehicle());
    s += QStringLiteral("CREATE TRIGGER \"cr_contract_update_check\" BEFORE UPDATE ON \"汽车租赁信息\" WHEN %1 BEGIN\n")
             .arg(openingCondition(true));
    s += raise(kNoVehicle, QStringLiteral("NOT ") + vehicleWith(newPlate));
    s += raise(kSecondContract, openContractOn(newPlate, QStringLiteral("NEW.\"ID\"")));
    s += raise(kNotAvailable, vehicleWith(newPlate, notAvailable) + QStringLiteral(" AND NOT (") + renameCondition() +
                                  QLatin1Char(')'));
    s += QStringLiteral("END;\n");
    s += QStringLiteral("CREATE TRIGGER \"cr_contract_update_vehicle\" AFTER UPDATE ON \"汽车租赁信息\" WHEN "
                        "COALESCE(OLD.\"合同状态\", '') IS NOT COALESCE(NEW.\"合同状态\", '') OR "
                        "COALESCE(OLD.\"车牌ID\", '') IS NOT COALESCE(NEW.\"车牌ID\", '') BEGIN\n"
                        "  %1 AND COALESCE(OLD.\"合同状态\", '') = '出租';\n"
                        "  %2 AND NEW.\"合同状态\" = '出租';\nEND;\n")
             .arg(freeOldVehicle(), takeNewVehicle());
    s += QStringLiteral("CREATE TRIGGER \"cr_contract_delete_vehicle\" AFTER DELETE ON \"汽车租赁信息\" WHEN "
                        "OLD.\"合同状态\" = '出租' BEGIN\n  %1;\nEND;\n")
             .arg(freeOldVehicle());

    // Vehicles.
    const QString rentedNew = QStringLiteral("NEW.\"汽车状态\" = '使用中'");
    s += QStringLiteral("CREATE TRIGGER \"cr_vehicle_insert_check\" BEFORE INSERT ON \"车辆信息\" BEGIN\n");
    s += raise(kRentedByHand,
               rentedNew + QStringLiteral(" AND NOT ") + openContractOn(QStringLiteral("NEW.\"车牌号码\"")));
    s += raise(kStillRented, QStringLiteral("COALESCE(NEW.\"汽车状态\", '') <> '使用中' AND ") +
                                 openContractOn(QStringLiteral("NEW.\"车牌号码\"")));
    s += QStringLiteral("END;\n");
    s += QStringLiteral("CREATE TRIGGER \"cr_vehicle_update_check\" BEFORE UPDATE ON \"车辆信息\" WHEN "
                        "COALESCE(OLD.\"汽车状态\", '') IS NOT COALESCE(NEW.\"汽车状态\", '') BEGIN\n");
    s += raise(kRentedByHand,
               rentedNew + QStringLiteral(" AND NOT ") + openContractOn(QStringLiteral("NEW.\"车牌号码\"")));
    s += raise(kStillRented,
               QStringLiteral("OLD.\"汽车状态\" = '使用中' AND ") + openContractOn(QStringLiteral("OLD.\"车牌号码\"")));
    s += QStringLiteral("END;\n");
    s += QStringLiteral("CREATE TRIGGER \"cr_vehicle_rename\" AFTER UPDATE ON \"车辆信息\" WHEN "
                        "COALESCE(OLD.\"车牌号码\", '') IS NOT COALESCE(NEW.\"车牌号码\", '') BEGIN\n%1END;\n")
             .arg(carryPlate());
    s += QStringLiteral("CREATE TRIGGER \"cr_vehicle_delete_check\" BEFORE DELETE ON \"车辆信息\" BEGIN\n");
    s += raise(kVehicleInUse, openContractOn(QStringLiteral("OLD.\"车牌号码\"")));
    s += QStringLiteral("END;\n");
    s += QStringLiteral("CREATE TRIGGER \"cr_vehicle_delete_free\" AFTER DELETE ON \"车辆信息\" BEGIN\n%1END;\n")
             .arg(freePlaces());

    // Customers and member types.
    s += QStringLiteral("CREATE TRIGGER \"cr_customer_delete_check\" BEFORE DELETE ON \"客户信息\" BEGIN\n");
    s += raise(kCustomerInUse, openContractFor(customerTextOf(QStringLiteral("OLD"))));
    s += QStringLiteral("END;\n");
    s += QStringLiteral("CREATE TRIGGER \"cr_customer_rename\" AFTER UPDATE ON \"客户信息\" WHEN %1 IS NOT %2 "
                        "BEGIN\n%3END;\n")
             .arg(customerTextOf(QStringLiteral("OLD")), customerTextOf(QStringLiteral("NEW")), carryCustomer());
    s += QStringLiteral("CREATE TRIGGER \"cr_member_type_delete_check\" BEFORE DELETE ON \"会员类型信息\" BEGIN\n");
    s += raise(kMemberTypeInUse,
               QStringLiteral("EXISTS (SELECT 1 FROM \"客户信息\" c WHERE c.\"会员类型\" = OLD.\"会员类型名称\") AND "
                              "NOT EXISTS (SELECT 1 FROM \"会员类型信息\" m WHERE m.\"会员类型名称\" = "
                              "OLD.\"会员类型名称\" AND m.\"ID\" <> OLD.\"ID\")"));
    s += QStringLiteral("END;\n");
    s += QStringLiteral("CREATE TRIGGER \"cr_member_type_rename\" AFTER UPDATE ON \"会员类型信息\" WHEN "
                        "COALESCE(OLD.\"会员类型名称\", '') IS NOT COALESCE(NEW.\"会员类型名称\", '') BEGIN\n%1END;\n")
             .arg(carryMemberType());
    return s;
}

// PostgreSQL: one function per table and moment. The checks lock the vehicle row first, so that
// two workstations renting one car at the same moment follow one another.
QString postgresRules()
{
    const auto raise = [](const QString& message, const QString& when) {
        return QStringLiteral("  IF %1 THEN RAISE EXCEPTION %2 USING ERRCODE = 'check_violation'; END IF;\n")
            .arg(when, literal(message));
    };
    const auto function = [](const QString& name, const QString& body, const QString& result) {
        return QStringLiteral("CREATE FUNCTION \"%1\"() RETURNS trigger LANGUAGE plpgsql AS $body$\nBEGIN\n%2"
                              "  RETURN %3;\nEND\n$body$;\n")
            .arg(name, body, result);
    };
    const auto trigger = [](const QString& name, const QString& moment, const QString& table) {
        return QStringLiteral("CREATE TRIGGER \"%1\" %2 ON \"%3\" FOR EACH ROW EXECUTE FUNCTION \"%1\"();\n")
            .arg(name, moment, table);
    };
    const QString newPlate = QStringLiteral("NEW.\"车牌ID\"");
    const QString notAvailable = QStringLiteral("COALESCE(w.\"汽车状态\", '') <> '正常'");
    const QString lockVehicle =
        QStringLiteral("    PERFORM 1 FROM \"车辆信息\" WHERE \"车牌号码\" = NEW.\"车牌ID\" FOR UPDATE;\n");
    QString s;

    // Contracts.
    QString check = QStringLiteral("  IF TG_OP = 'INSERT' THEN\n    IF %1 THEN\n").arg(openingCondition(false));
    check += lockVehicle;
    check += raise(kNoVehicle, QStringLiteral("NOT ") + vehicleWith(newPlate));
    check += raise(kSecondContract, openContractOn(newPlate));
    check += raise(kNotAvailable, vehicleWith(newPlate, notAvailable));
    check += QStringLiteral("    END IF;\n  ELSIF %1 THEN\n").arg(openingCondition(true));
    check += lockVehicle;
    check += raise(kNoVehicle, QStringLiteral("NOT ") + vehicleWith(newPlate));
    check += raise(kSecondContract, openContractOn(newPlate, QStringLiteral("NEW.\"ID\"")));
    check += raise(kNotAvailable, vehicleWith(newPlate, notAvailable) + QStringLiteral(" AND NOT (") +
                                      renameCondition() + QLatin1Char(')'));
    check += QStringLiteral("  END IF;\n");
    s += function(QStringLiteral("cr_contract_check"), check, QStringLiteral("NEW"));
    s += trigger(QStringLiteral("cr_contract_check"), QStringLiteral("BEFORE INSERT OR UPDATE"),
                 QStringLiteral("汽车租赁信息"));

    QString vehicle =
        QStringLiteral(
            "  IF TG_OP IN ('UPDATE', 'DELETE') AND COALESCE(OLD.\"合同状态\", '') = '出租' AND (TG_OP = 'DELETE' OR "
            "COALESCE(NEW.\"合同状态\", '') <> '出租' OR COALESCE(OLD.\"车牌ID\", '') <> COALESCE(NEW.\"车牌ID\", '')) "
            "THEN\n    %1;\n  END IF;\n"
            "  IF TG_OP IN ('INSERT', 'UPDATE') AND NEW.\"合同状态\" = '出租' THEN\n    %2;\n  END IF;\n")
            .arg(freeOldVehicle(), takeNewVehicle());
    s += function(QStringLiteral("cr_contract_vehicle"), vehicle, QStringLiteral("NULL"));
    s += trigger(QStringLiteral("cr_contract_vehicle"), QStringLiteral("AFTER INSERT OR UPDATE OR DELETE"),
                 QStringLiteral("汽车租赁信息"));

    // Vehicles.
    const QString rentedNew = QStringLiteral("NEW.\"汽车状态\" = '使用中'");
    QString vcheck = QStringLiteral("  IF TG_OP = 'DELETE' THEN\n");
    vcheck += raise(kVehicleInUse, openContractOn(QStringLiteral("OLD.\"车牌号码\"")));
    vcheck += QStringLiteral("    RETURN OLD;\n  END IF;\n");
    vcheck += QStringLiteral("  IF TG_OP = 'INSERT' THEN\n");
    vcheck += raise(kRentedByHand,
                    rentedNew + QStringLiteral(" AND NOT ") + openContractOn(QStringLiteral("NEW.\"车牌号码\"")));
    vcheck += raise(kStillRented, QStringLiteral("COALESCE(NEW.\"汽车状态\", '') <> '使用中' AND ") +
                                      openContractOn(QStringLiteral("NEW.\"车牌号码\"")));
    vcheck += QStringLiteral("  ELSIF OLD.\"汽车状态\" IS DISTINCT FROM NEW.\"汽车状态\" THEN\n");
    vcheck += raise(kRentedByHand,
                    rentedNew + QStringLiteral(" AND NOT ") + openContractOn(QStringLiteral("NEW.\"车牌号码\"")));
    vcheck += raise(kStillRented, QStringLiteral("OLD.\"汽车状态\" = '使用中' AND ") +
                                      openContractOn(QStringLiteral("OLD.\"车牌号码\"")));
    vcheck += QStringLiteral("  END IF;\n");
    s += function(QStringLiteral("cr_vehicle_check"), vcheck, QStringLiteral("NEW"));
    s += trigger(QStringLiteral("cr_vehicle_check"), QStringLiteral("BEFORE INSERT OR UPDATE OR DELETE"),
                 QStringLiteral("车辆信息"));
    s += function(QStringLiteral("cr_vehicle_rename"),
                  QStringLiteral("  IF TG_OP = 'DELETE' THEN\n%1  ELSIF OLD.\"车牌号码\" IS DISTINCT FROM "
                                 "NEW.\"车牌号码\" THEN\n%2  END IF;\n")
                      .arg(freePlaces(), carryPlate()),
                  QStringLiteral("NULL"));
    s += trigger(QStringLiteral("cr_vehicle_rename"), QStringLiteral("AFTER UPDATE OR DELETE"),
                 QStringLiteral("车辆信息"));

    // Customers and member types.
    s += function(QStringLiteral("cr_customer_delete_check"),
                  raise(kCustomerInUse, openContractFor(customerTextOf(QStringLiteral("OLD")))), QStringLiteral("OLD"));
    s += trigger(QStringLiteral("cr_customer_delete_check"), QStringLiteral("BEFORE DELETE"),
                 QStringLiteral("客户信息"));
    s += function(
        QStringLiteral("cr_customer_rename"),
        QStringLiteral("  IF %1 IS DISTINCT FROM %2 THEN\n    %3  END IF;\n")
            .arg(customerTextOf(QStringLiteral("OLD")), customerTextOf(QStringLiteral("NEW")), carryCustomer()),
        QStringLiteral("NULL"));
    s += trigger(QStringLiteral("cr_customer_rename"), QStringLiteral("AFTER UPDATE"), QStringLiteral("客户信息"));
    s += function(
        QStringLiteral("cr_member_type_delete_check"),
        raise(kMemberTypeInUse,
              QStringLiteral("EXISTS (SELECT 1 FROM \"客户信息\" c WHERE c.\"会员类型\" = OLD.\"会员类型名称\") AND "
                             "NOT EXISTS (SELECT 1 FROM \"会员类型信息\" m WHERE m.\"会员类型名称\" = "
                             "OLD.\"会员类型名称\" AND m.\"ID\" <> OLD.\"ID\")")),
        QStringLiteral("OLD"));
    s += trigger(QStringLiteral("cr_member_type_delete_check"), QStringLiteral("BEFORE DELETE"),
                 QStringLiteral("会员类型信息"));
    s += function(
        QStringLiteral("cr_member_type_rename"),
        QStringLiteral("  IF OLD.\"会员类型名称\" IS DISTINCT FROM NEW.\"会员类型名称\" THEN\n    %1  END IF;\n")
            .arg(carryMemberType()),
        QStringLiteral("NULL"));
    s += trigger(QStringLiteral("cr_member_type_rename"), QStringLiteral("AFTER UPDATE"),
                 QStringLiteral("会员类型信息"));
    return s;
}

} // namespace

QString contractRulesScript(EngineKind engine)
{
    // The last word on one open contract per vehicle, also when two statements race.
    const QString oneOpenContract =
        QStringLiteral("CREATE UNIQUE INDEX \"ux汽车租赁信息_出租车辆\" ON \"汽车租赁信息\" (\"车牌ID\") "
                       "WHERE \"合同状态\" = '出租';\n");
    return (engine == EngineKind::Sqlite ? sqliteRules() : postgresRules()) + oneOpenContract;
}
