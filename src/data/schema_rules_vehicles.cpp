// The vehicle and place rules: a vehicle "使用中" is one an open contract names, and one an open
// contract names is "使用中"; a vehicle's insurer, dealer and garage place exist, one vehicle to
// a place; a new plate or place is carried to the contracts and garage places, a deleted
// vehicle's places are free again; an insurer, a dealer or a place is not deleted or renamed
// onto a name in use while vehicles name it.
#include "data/schema_rule_kit.h"

namespace schemarules {

namespace {

const QString kRentedByHand = QStringLiteral("该车没有未还车的合同, 不能设为使用中!");
const QString kStillRented = QStringLiteral("该车有未还车的合同, 汽车状态必须是使用中!");
const QString kVehicleInUse = QStringLiteral("该车有未还车的合同, 不能删除!");
const QString kVehicleWord = QStringLiteral("汽车状态只能是正常、使用中或维修!");
const QString kNoInsurer = QStringLiteral("没有这个保险公司!");
const QString kNoDealer = QStringLiteral("没有这个销售商!");
const QString kNoPlace = QStringLiteral("没有这个车位!");
const QString kPlaceTaken = QStringLiteral("该车位已被其他车辆占用!");
const QString kPlaceNoVehicle = QStringLiteral("没有这个车牌号码的车辆, 不能停入车位!");
const QString kPlaceInUse = QStringLiteral("该车位正被车辆使用, 不能删除!");
const QString kInsurerInUse = QStringLiteral("该保险公司正被车辆使用, 不能删除!");
const QString kDealerInUse = QStringLiteral("该销售商正被车辆使用, 不能删除!");
const QString kInsurerNameUsed = QStringLiteral("已有同名的保险公司, 不能改名!");
const QString kDealerNameUsed = QStringLiteral("已有同名的销售商, 不能改名!");

const QString kVehicleWords = QStringLiteral("('正常', '使用中', '维修')");

const Link kInsurer{QStringLiteral("保险公司信息"), QStringLiteral("保险公司")};
const Link kDealer{QStringLiteral("销售商信息"), QStringLiteral("销售商")};
const Link kPlace{QStringLiteral("车库信息"), QStringLiteral("车库名称")};

QString bookPlace()
{
    return QStringLiteral("UPDATE \"车库信息\" SET \"车牌号\" = NEW.\"车牌号码\" WHERE \"车库名称\" = NEW.\"车位\" AND "
                          "COALESCE(NEW.\"车位\", '') <> '' AND \"车牌号\" IS DISTINCT FROM NEW.\"车牌号码\";\n");
}

// A plate or place change: the vehicle's contracts and garage places follow its plate, a place
// it leaves is free, the place it names holds its plate.
QString followVehicle()
{
    return QStringLiteral(
               "UPDATE \"汽车租赁信息\" SET \"车牌ID\" = NEW.\"车牌号码\" WHERE \"车牌ID\" = OLD.\"车牌号码\" "
               "AND OLD.\"车牌号码\" IS DISTINCT FROM NEW.\"车牌号码\";\n"
               "UPDATE \"车库信息\" SET \"车牌号\" = '' WHERE \"车牌号\" IN (OLD.\"车牌号码\", NEW.\"车牌号码\") AND "
               "\"车牌号\" <> '' AND \"车库名称\" IS DISTINCT FROM NEW.\"车位\" AND OLD.\"车位\" IS DISTINCT FROM "
               "NEW.\"车位\";\n"
               "UPDATE \"车库信息\" SET \"车牌号\" = NEW.\"车牌号码\" WHERE \"车牌号\" = OLD.\"车牌号码\" AND "
               "OLD.\"车牌号码\" <> '' AND OLD.\"车牌号码\" IS DISTINCT FROM NEW.\"车牌号码\";\n") +
           bookPlace();
}

QString freePlaces()
{
    return QStringLiteral("UPDATE \"车库信息\" SET \"车牌号\" = '' WHERE \"车牌号\" = OLD.\"车牌号码\" AND "
                          "OLD.\"车牌号码\" <> '';\n");
}

// The vehicle's insurer, dealer and place, when new or changed.
QString sqliteVehicleLinks(bool update)
{
    const auto raise = &SqliteRules::raise;
    const auto when = [update](const QString& column) {
        const QString value = QStringLiteral("NEW.") + sqlName(column);
        return update ? changed(column) + QStringLiteral(" AND ") + filled(value) : filled(value);
    };
    QString s;
    s += raise(kNoInsurer, when(QStringLiteral("保险")) + QStringLiteral(" AND NOT ") +
                               named(kInsurer, QStringLiteral("NEW.\"保险\"")));
    s += raise(kNoDealer, when(QStringLiteral("销售商")) + QStringLiteral(" AND NOT ") +
                              named(kDealer, QStringLiteral("NEW.\"销售商\"")));
    s += raise(kNoPlace, when(QStringLiteral("车位")) + QStringLiteral(" AND NOT ") +
                             named(kPlace, QStringLiteral("NEW.\"车位\"")));
    const QString placeOrPlate = update ? QStringLiteral("(%1 OR %2) AND %3")
                                              .arg(changed(QStringLiteral("车位")), changed(QStringLiteral("车牌号码")),
                                                   filled(QStringLiteral("NEW.\"车位\"")))
                                        : filled(QStringLiteral("NEW.\"车位\""));
    s += raise(kPlaceTaken,
               placeOrPlate + QStringLiteral(" AND EXISTS (SELECT 1 FROM \"车库信息\" g WHERE "
                                             "g.\"车库名称\" = NEW.\"车位\" AND COALESCE(g.\"车牌号\", '') "
                                             "NOT IN ('', COALESCE(NEW.\"车牌号码\", '')%1))")
                                  .arg(update ? QStringLiteral(", COALESCE(OLD.\"车牌号码\", '')") : QString()));
    return sqliteIs(s);
}

QString postgresVehicleLinks(bool update)
{
    const auto lock = [](const auto&... a) { return PostgresRules::lockOrRaise(a...); };
    const auto when = [update](const QString& column) {
        const QString value = QStringLiteral("NEW.") + sqlName(column);
        return update ? changed(column) + QStringLiteral(" AND ") + filled(value) : filled(value);
    };
    QString s;
    s += QStringLiteral("  IF %1 THEN\n").arg(when(QStringLiteral("保险")));
    s += lock(kNoInsurer, QStringLiteral("\"保险公司信息\""), QStringLiteral("\"保险公司\" = NEW.\"保险\""));
    s += QStringLiteral("  END IF;\n  IF %1 THEN\n").arg(when(QStringLiteral("销售商")));
    s += lock(kNoDealer, QStringLiteral("\"销售商信息\""), QStringLiteral("\"销售商\" = NEW.\"销售商\""));
    const QString placeOrPlate = update ? QStringLiteral("(%1 OR %2) AND %3")
                                              .arg(changed(QStringLiteral("车位")), changed(QStringLiteral("车牌号码")),
                                                   filled(QStringLiteral("NEW.\"车位\"")))
                                        : filled(QStringLiteral("NEW.\"车位\""));
    // The place row is locked for the booking that follows.
    s += QStringLiteral("  END IF;\n  IF %1 THEN\n").arg(placeOrPlate);
    s += QStringLiteral("    SELECT COALESCE(\"车牌号\", '') INTO held FROM \"车库信息\" WHERE \"车库名称\" = "
                        "NEW.\"车位\" FOR UPDATE;\n");
    s += QStringLiteral("    IF NOT FOUND THEN RAISE EXCEPTION %1 USING ERRCODE = 'check_violation'; END IF;\n")
             .arg(sqlText(kNoPlace));
    s += QStringLiteral("    IF held NOT IN ('', COALESCE(NEW.\"车牌号码\", '')%1) THEN RAISE EXCEPTION %2 USING "
                        "ERRCODE = 'check_violation'; END IF;\n")
             .arg(update ? QStringLiteral(", COALESCE(OLD.\"车牌号码\", '')") : QString(), sqlText(kPlaceTaken));
    s += QStringLiteral("  END IF;\n");
    return s;
}

} // namespace

void addVehicleRules(SqliteRules& r)
{
    const auto raise = &SqliteRules::raise;
    const QString vehicles = QStringLiteral("车辆信息");

    // Vehicles.
    const QString rentedNew = QStringLiteral("NEW.\"汽车状态\" = '使用中'");
    const QString badWord =
        QStringLiteral("NEW.\"汽车状态\" IS NOT NULL AND NEW.\"汽车状态\" NOT IN %1").arg(kVehicleWords);
    r.add(QStringLiteral("cr_vehicle_insert_check"), QStringLiteral("BEFORE INSERT"), vehicles, QString(),
          raise(kVehicleWord, badWord) +
              raise(kRentedByHand,
                    rentedNew + QStringLiteral(" AND NOT ") + openContractOn(QStringLiteral("NEW.\"车牌号码\""))) +
              raise(kStillRented, QStringLiteral("COALESCE(NEW.\"汽车状态\", '') <> '使用中' AND ") +
                                      openContractOn(QStringLiteral("NEW.\"车牌号码\""))) +
              sqliteVehicleLinks(false));
    r.add(QStringLiteral("cr_vehicle_update_check"), QStringLiteral("BEFORE UPDATE"), vehicles,
          QStringLiteral("COALESCE(OLD.\"汽车状态\", '') IS NOT COALESCE(NEW.\"汽车状态\", '')"),
          raise(kVehicleWord, badWord) +
              raise(kRentedByHand,
                    rentedNew + QStringLiteral(" AND NOT ") + openContractOn(QStringLiteral("NEW.\"车牌号码\""))) +
              raise(kStillRented, QStringLiteral("OLD.\"汽车状态\" = '使用中' AND ") +
                                      openContractOn(QStringLiteral("OLD.\"车牌号码\""))));
    r.add(QStringLiteral("cr_vehicle_update_links"), QStringLiteral("BEFORE UPDATE"), vehicles,
          sqliteIs(QStringLiteral("%1 OR %2 OR %3 OR %4")
                       .arg(changed(QStringLiteral("保险")), changed(QStringLiteral("销售商")),
                            changed(QStringLiteral("车位")), changed(QStringLiteral("车牌号码")))),
          sqliteVehicleLinks(true));
    r.add(QStringLiteral("cr_vehicle_insert_place"), QStringLiteral("AFTER INSERT"), vehicles, QString(), bookPlace());
    r.add(QStringLiteral("cr_vehicle_rename"), QStringLiteral("AFTER UPDATE"), vehicles,
          sqliteIs(changed(QStringLiteral("车牌号码")) + QStringLiteral(" OR ") + changed(QStringLiteral("车位"))),
          sqliteIs(followVehicle()));
    r.add(QStringLiteral("cr_vehicle_delete_check"), QStringLiteral("BEFORE DELETE"), vehicles, QString(),
          raise(kVehicleInUse, openContractOn(QStringLiteral("OLD.\"车牌号码\""))));
    r.add(QStringLiteral("cr_vehicle_delete_free"), QStringLiteral("AFTER DELETE"), vehicles, QString(), freePlaces());

    // Garage places.
    const QString places = QStringLiteral("车库信息");
    const QString noVehicle = QStringLiteral("NOT ") + vehicleWith(QStringLiteral("NEW.\"车牌号\""));
    r.add(QStringLiteral("cr_garage_insert_check"), QStringLiteral("BEFORE INSERT"), places, QString(),
          raise(kPlaceNoVehicle, filled(QStringLiteral("NEW.\"车牌号\"")) + QStringLiteral(" AND ") + noVehicle));
    r.add(QStringLiteral("cr_garage_update_check"), QStringLiteral("BEFORE UPDATE"), places,
          sqliteIs(changed(QStringLiteral("车牌号"))),
          raise(kPlaceNoVehicle, filled(QStringLiteral("NEW.\"车牌号\"")) + QStringLiteral(" AND ") + noVehicle));
    r.add(QStringLiteral("cr_garage_rename"), QStringLiteral("AFTER UPDATE"), places,
          sqliteIs(changed(QStringLiteral("车库名称"))), carryName(kPlace, vehicles, QStringLiteral("车位"), false));
    r.add(QStringLiteral("cr_garage_delete_check"), QStringLiteral("BEFORE DELETE"), places, QString(),
          raise(kPlaceInUse, filled(QStringLiteral("OLD.\"车库名称\"")) + QStringLiteral(" AND ") +
                                 usedBy(vehicles, QStringLiteral("车位"), QStringLiteral("OLD.\"车库名称\""))));

    // Insurers and dealers.
    const auto nameOwner = [&](const QString& alias, const Link& link, const QString& vehicleColumn,
                               const QString& inUse, const QString& nameUsed) {
        const QString old = QStringLiteral("OLD.") + sqlName(link.column);
        const QString now = QStringLiteral("NEW.") + sqlName(link.column);
        r.add(QStringLiteral("cr_%1_delete_check").arg(alias), QStringLiteral("BEFORE DELETE"), link.table, QString(),
              raise(inUse, filled(old) + QStringLiteral(" AND ") + usedBy(vehicles, vehicleColumn, old) +
                               QStringLiteral(" AND ") + soleName(link)));
        r.add(QStringLiteral("cr_%1_rename_check").arg(alias), QStringLiteral("BEFORE UPDATE"), link.table,
              sqliteIs(changed(link.column)),
              raise(nameUsed, filled(now) + QStringLiteral(" AND ") + named(link, now, QStringLiteral("OLD.\"ID\""))));
        r.add(QStringLiteral("cr_%1_rename").arg(alias), QStringLiteral("AFTER UPDATE"), link.table,
              sqliteIs(changed(link.column)), carryName(link, vehicles, vehicleColumn, true));
    };
    nameOwner(QStringLiteral("insurer"), kInsurer, QStringLiteral("保险"), kInsurerInUse, kInsurerNameUsed);
    nameOwner(QStringLiteral("dealer"), kDealer, QStringLiteral("销售商"), kDealerInUse, kDealerNameUsed);
}

void addVehicleRules(PostgresRules& r)
{
    const auto raise = &PostgresRules::raise;
    const auto lock = [](const auto&... a) { return PostgresRules::lockOrRaise(a...); };
    const QString vehicles = QStringLiteral("车辆信息");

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
    vcheck += postgresVehicleLinks(false);
    vcheck += QStringLiteral("  ELSE\n    IF OLD.\"汽车状态\" IS DISTINCT FROM NEW.\"汽车状态\" THEN\n");
    vcheck += raise(kRentedByHand,
                    rentedNew + QStringLiteral(" AND NOT ") + openContractOn(QStringLiteral("NEW.\"车牌号码\"")));
    vcheck += raise(kStillRented, QStringLiteral("OLD.\"汽车状态\" = '使用中' AND ") +
                                      openContractOn(QStringLiteral("OLD.\"车牌号码\"")));
    vcheck += QStringLiteral("    END IF;\n");
    vcheck += postgresVehicleLinks(true);
    vcheck += QStringLiteral("  END IF;\n");
    r.add(QStringLiteral("cr_vehicle_check"), QStringLiteral("BEFORE INSERT OR UPDATE OR DELETE"), vehicles, vcheck,
          QStringLiteral("NEW"), QStringLiteral("held VARCHAR;"));
    r.add(QStringLiteral("cr_vehicle_rename"), QStringLiteral("AFTER INSERT OR UPDATE OR DELETE"), vehicles,
          QStringLiteral("  IF TG_OP = 'DELETE' THEN\n%1  ELSIF TG_OP = 'INSERT' THEN\n%2  ELSIF %3 OR %4 THEN\n%5"
                         "  END IF;\n")
              .arg(freePlaces(), bookPlace(), changed(QStringLiteral("车牌号码")), changed(QStringLiteral("车位")),
                   followVehicle()),
          QStringLiteral("NULL"));

    // Garage places.
    const QString places = QStringLiteral("车库信息");
    QString gcheck = QStringLiteral("  IF TG_OP = 'DELETE' THEN\n");
    gcheck += raise(kPlaceInUse, filled(QStringLiteral("OLD.\"车库名称\"")) + QStringLiteral(" AND ") +
                                     usedBy(vehicles, QStringLiteral("车位"), QStringLiteral("OLD.\"车库名称\"")));
    gcheck += QStringLiteral("    RETURN OLD;\n  END IF;\n");
    gcheck += QStringLiteral("  IF %1 AND (TG_OP = 'INSERT' OR NEW.\"车牌号\" IS DISTINCT FROM OLD.\"车牌号\") THEN\n")
                  .arg(filled(QStringLiteral("NEW.\"车牌号\"")));
    gcheck += lock(kPlaceNoVehicle, QStringLiteral("\"车辆信息\""), QStringLiteral("\"车牌号码\" = NEW.\"车牌号\""));
    gcheck += QStringLiteral("  END IF;\n");
    r.add(QStringLiteral("cr_garage_check"), QStringLiteral("BEFORE INSERT OR UPDATE OR DELETE"), places, gcheck,
          QStringLiteral("NEW"));
    r.add(QStringLiteral("cr_garage_rename"), QStringLiteral("AFTER UPDATE"), places,
          QStringLiteral("  IF %1 THEN\n    %2  END IF;\n")
              .arg(changed(QStringLiteral("车库名称")), carryName(kPlace, vehicles, QStringLiteral("车位"), false)),
          QStringLiteral("NULL"));

    // Insurers and dealers.
    const auto nameOwner = [&](const QString& alias, const Link& link, const QString& vehicleColumn,
                               const QString& inUse, const QString& nameUsed) {
        const QString old = QStringLiteral("OLD.") + sqlName(link.column);
        const QString now = QStringLiteral("NEW.") + sqlName(link.column);
        QString check = QStringLiteral("  IF TG_OP = 'DELETE' THEN\n");
        check += raise(inUse, filled(old) + QStringLiteral(" AND ") + usedBy(vehicles, vehicleColumn, old) +
                                  QStringLiteral(" AND ") + soleName(link));
        check += QStringLiteral("    RETURN OLD;\n  END IF;\n");
        check += raise(nameUsed, changed(link.column) + QStringLiteral(" AND ") + filled(now) +
                                     QStringLiteral(" AND ") + named(link, now, QStringLiteral("OLD.\"ID\"")));
        r.add(QStringLiteral("cr_%1_check").arg(alias), QStringLiteral("BEFORE UPDATE OR DELETE"), link.table, check,
              QStringLiteral("NEW"));
        r.add(QStringLiteral("cr_%1_rename").arg(alias), QStringLiteral("AFTER UPDATE"), link.table,
              QStringLiteral("  IF %1 THEN\n    %2  END IF;\n")
                  .arg(changed(link.column), carryName(link, vehicles, vehicleColumn, true)),
              QStringLiteral("NULL"));
    };
    nameOwner(QStringLiteral("insurer"), kInsurer, QStringLiteral("保险"), kInsurerInUse, kInsurerNameUsed);
    nameOwner(QStringLiteral("dealer"), kDealer, QStringLiteral("销售商"), kDealerInUse, kDealerNameUsed);

    r.addCheck(QStringLiteral("ck车辆信息_汽车状态"), vehicles,
               QStringLiteral("\"汽车状态\" IS NULL OR \"汽车状态\" IN %1").arg(kVehicleWords));
}

} // namespace schemarules
