#include "data/schema_rules.h"

#include "data/contract_overlap.h"
#include "data/fitness_tables.h"
#include "data/reservation_table.h"

// The rules guard the money: a contract names its vehicle by the plate text and its customer by
// the customer text, and the settlement looks both up by that text. They are checked by the
// database itself, so that a second workstation, an older copy of the program or a statement
// typed by hand cannot break them either.
//
// - A vehicle named by an open contract ("出租") is "使用中", and a vehicle "使用中" is named by
//   one: opening, moving, settling or deleting a contract sets the vehicle's state; a statement
//   that would set it by hand against the contracts is refused.
// - A text that names a record names one that exists when it is written; the record cannot be
//   deleted while it is named. On PostgreSQL the check locks the row it found, so that a delete
//   or a rename on another workstation waits for the writer and then sees what it wrote.
// - A new plate, customer text, member type, garage place, insurer or dealer name is carried
//   over to the rows that name the record by its old text; a rename onto a name in use is
//   refused. A deleted vehicle's garage places are free again.
// - A contract is "出租" or "归还"; it is closed only with its return date and never reopened.

namespace {

const QString kNoVehicle = QStringLiteral("没有这个车牌号码的车辆, 不能出租!");
const QString kSecondContract = QStringLiteral("该车已有未还车的合同, 不能再次出租!");
const QString kNotAvailable = QStringLiteral("该车不是正常状态, 不能出租!");
const QString kRentedByHand = QStringLiteral("该车没有未还车的合同, 不能设为使用中!");
const QString kStillRented = QStringLiteral("该车有未还车的合同, 汽车状态必须是使用中!");
const QString kVehicleInUse = QStringLiteral("该车有未还车的合同, 不能删除!");
const QString kCustomerInUse = QStringLiteral("该客户有未还车的合同, 不能删除!");
const QString kMemberTypeInUse = QStringLiteral("该会员类型正被客户使用, 不能删除!");
const QString kNoCustomer = QStringLiteral("没有这个客户, 不能出租!");
const QString kNoMode = QStringLiteral("没有这个租赁模式, 不能出租!");
const QString kContractWord = QStringLiteral("合同状态只能是出租或归还!");
const QString kNoReturnDate = QStringLiteral("没有归还日期, 合同不能设为归还!");
const QString kReopen = QStringLiteral("已归还的合同不能再设为出租!");
const QString kVehicleWord = QStringLiteral("汽车状态只能是正常、使用中或维修!");
const QString kNoMemberType = QStringLiteral("没有这个会员类型!");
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
const QString kModeInUse = QStringLiteral("该租赁模式有未还车的合同, 不能删除或改名!");
const QString kReadCommittedOnly = QStringLiteral(
    "本数据库的记录只能在 READ COMMITTED 隔离级别下修改 (SET TRANSACTION ISOLATION LEVEL READ COMMITTED)!");

const QString kContractWords = QStringLiteral("('出租', '归还')");
const QString kVehicleWords = QStringLiteral("('正常', '使用中', '维修')");

// One parent table: what names it, and by which column.
struct Link
{
    QString table;  // the named table
    QString column; // its naming column
};
const Link kInsurer{QStringLiteral("保险公司信息"), QStringLiteral("保险公司")};
const Link kDealer{QStringLiteral("销售商信息"), QStringLiteral("销售商")};

// Conditions shared by both engines. The plate lookups keep to the plate's index: on SQLite a
// unary + keeps the state test from choosing the state index instead.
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

QString customerNamed(const QString& text)
{
    return QStringLiteral("%1 = (%2 || '')").arg(customerTextOf(QStringLiteral("c")), text);
}

QString named(const Link& link, const QString& value, const QString& exceptId = QString())
{
    QString sql = QStringLiteral("EXISTS (SELECT 1 FROM %1 p WHERE p.%2 = %3")
                      .arg(sqlName(link.table), sqlName(link.column), value);
    if (!exceptId.isEmpty())
        sql += QStringLiteral(" AND p.\"ID\" <> %1").arg(exceptId);
    return sql + QLatin1Char(')');
}

QString filled(const QString& value)
{
    return QStringLiteral("COALESCE(%1, '') <> ''").arg(value);
}

QString changed(const QString& column)
{
    return QStringLiteral("NEW.%1 IS DISTINCT FROM OLD.%1").arg(sqlName(column));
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

// A renamed customer's text carried over to the rows of table that name it.
QString carryCustomerInto(const char* table)
{
    return QStringLiteral("UPDATE \"%1\" SET \"客户ID\" = %2 WHERE \"客户ID\" = %3;\n")
        .arg(QString::fromUtf8(table), customerTextOf(QStringLiteral("NEW")), customerTextOf(QStringLiteral("OLD")));
}

QString carryCustomer()
{
    return carryCustomerInto("汽车租赁信息");
}

// A name shared by two rows still names the other one: nothing to carry or to refuse then.
QString soleName(const Link& link)
{
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 m WHERE m.%2 = OLD.%2 AND m.\"ID\" <> OLD.\"ID\")")
        .arg(sqlName(link.table), sqlName(link.column));
}

const Link kMemberType{QStringLiteral("会员类型信息"), QStringLiteral("会员类型名称")};
const Link kPlace{QStringLiteral("车库信息"), QStringLiteral("车库名称")};
const Link kMode{QStringLiteral("租赁模式"), QStringLiteral("租赁模式")};

// Carries a parent's new name to the child column that names it.
QString carryName(const Link& parent, const QString& childTable, const QString& childColumn, bool shared)
{
    return QStringLiteral("UPDATE %1 SET %2 = NEW.%3 WHERE %2 = OLD.%3 AND OLD.%3 <> ''%4;\n")
        .arg(sqlName(childTable), sqlName(childColumn), sqlName(parent.column),
             shared ? QStringLiteral(" AND ") + soleName(parent) : QString());
}

QString usedBy(const QString& childTable, const QString& childColumn, const QString& value)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 u WHERE u.%2 = %3)")
        .arg(sqlName(childTable), sqlName(childColumn), value);
}

QString memberTypeInUse()
{
    return usedBy(QStringLiteral("客户信息"), QStringLiteral("会员类型"), QStringLiteral("OLD.\"会员类型名称\"")) +
           QStringLiteral(" AND ") + soleName(kMemberType);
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

// An open contract whose customer or mode is new or changed.
QString linkChanged(bool update, const QString& column)
{
    if (!update)
        return QStringLiteral("NEW.\"合同状态\" = '出租'");
    return QStringLiteral("NEW.\"合同状态\" = '出租' AND (COALESCE(OLD.\"合同状态\", '') <> '出租' OR %1)")
        .arg(changed(column));
}

QString closingWithoutDate(bool update)
{
    QString sql = QStringLiteral("NEW.\"合同状态\" = '归还' AND NEW.\"归还日期\" IS NULL");
    if (update)
        sql += QStringLiteral(" AND (%1 OR %2)")
                   .arg(changed(QStringLiteral("合同状态")), changed(QStringLiteral("归还日期")));
    return sql;
}

SchemaObject trigger(const QString& name, const QString& table, const QString& create)
{
    SchemaObject o;
    o.type = SchemaObjectType::Trigger;
    o.name = name;
    o.table = table;
    o.create = create;
    return o;
}

// --- SQLite ---------------------------------------------------------------------------------

QString sqliteIs(QString condition)
{
    // IS DISTINCT FROM is PostgreSQL's; SQLite says IS NOT.
    return condition.replace(QLatin1String("IS DISTINCT FROM"), QLatin1String("IS NOT"));
}

// A lookup by plate and state keeps to the plate's index: the unary + stops SQLite from
// choosing the state's index, which would read every rented car or open contract.
QString sqlitePlateLookups(QString sql)
{
    sql.replace(QStringLiteral("k.\"合同状态\" = '出租'"), QStringLiteral("+k.\"合同状态\" = '出租'"));
    sql.replace(QStringLiteral("AND \"汽车状态\" = '使用中'"), QStringLiteral("AND +\"汽车状态\" = '使用中'"));
    return sql;
}

struct SqliteRules
{
    std::vector<SchemaObject> list;

    static QString raise(const QString& message, const QString& when)
    {
        return QStringLiteral("  SELECT RAISE(ABORT, %1) WHERE %2;\n").arg(sqlText(message), when);
    }
    void add(const QString& name, const QString& moment, const QString& table, const QString& when, const QString& body)
    {
        QString sql = QStringLiteral("CREATE TRIGGER \"%1\" %2 ON %3").arg(name, moment, sqlName(table));
        if (!when.isEmpty())
            sql += QStringLiteral(" WHEN ") + when;
        sql += QStringLiteral(" BEGIN\n") + body + QStringLiteral("END");
        list.push_back(trigger(name, table, sqlitePlateLookups(sqliteIs(sql))));
    }
};

// A contract changed in its period or moved to another car (a plate renamed, which leaves no
// vehicle with the old plate, moves nothing).
QString periodOrCarChanged()
{
    return QStringLiteral("(%1 OR %2 OR %3 OR (%4 AND %5))")
        .arg(changed(QStringLiteral("租车时间")), changed(QStringLiteral("归还日期")),
             changed(QStringLiteral("合同状态")), changed(QStringLiteral("车牌ID")),
             vehicleWith(QStringLiteral("OLD.\"车牌ID\"")));
}

const QString kPeriodColumns = QStringLiteral("\"车牌ID\", \"租车时间\", \"归还日期\", \"合同状态\"");

QString sqliteContractChecks(bool update)
{
    const auto raise = &SqliteRules::raise;
    const QString newPlate = QStringLiteral("NEW.\"车牌ID\"");
    const QString notAvailable = QStringLiteral("COALESCE(w.\"汽车状态\", '') <> '正常'");
    QString s;
    const QString word = QStringLiteral("(NEW.\"合同状态\" IS NULL OR NEW.\"合同状态\" NOT IN %1)").arg(kContractWords);
    s += raise(kContractWord, update ? changed(QStringLiteral("合同状态")) + QStringLiteral(" AND ") + word : word);
    if (update)
        s += raise(kReopen, QStringLiteral("OLD.\"合同状态\" = '归还' AND NEW.\"合同状态\" = '出租'"));
    s += raise(kNoReturnDate, closingWithoutDate(update));
    const QString opening = openingCondition(update) + QStringLiteral(" AND ");
    s += raise(kNoVehicle, opening + QStringLiteral("NOT ") + vehicleWith(newPlate));
    s += raise(kSecondContract, opening + openContractOn(newPlate, update ? QStringLiteral("NEW.\"ID\"") : QString()));
    s += raise(kNotAvailable,
               opening + vehicleWith(newPlate, notAvailable) +
                   (update ? QStringLiteral(" AND NOT (") + renameCondition() + QLatin1Char(')') : QString()));
    s += raise(kNoCustomer, linkChanged(update, QStringLiteral("客户ID")) +
                                QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM \"客户信息\" c WHERE %1)")
                                    .arg(customerNamed(QStringLiteral("NEW.\"客户ID\""))));
    s += raise(kNoMode, linkChanged(update, QStringLiteral("租赁模式")) + QStringLiteral(" AND NOT ") +
                            named(kMode, QStringLiteral("NEW.\"租赁模式\"")));
    // A car on one contract at a time: the last one out before this one's period ends must have
    // come back by its start. Last, so that the rules above name what they refuse first.
    s += raise(overlap::message, overlap::hasPeriod(QStringLiteral("NEW.")) +
                                     (update ? QStringLiteral(" AND ") + periodOrCarChanged() : QString()) +
                                     QStringLiteral(" AND EXISTS (SELECT 1 FROM (%1) x WHERE x.e IS NULL OR x.e > "
                                                    "NEW.\"租车时间\")")
                                         .arg(overlap::lastBeforeEnd()));
    return sqliteIs(s);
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

// Who may drive and what may be driven. The refusals at rent-out look a contract's customer up by
// the text the contract stores and its vehicle by the plate. "The day of the planned return"
// counts as too late: a licence, insurance or inspection must still run on the day after the
// car is due back, so that a car returned in the evening of its due day has been covered all day.
namespace fitnessRules {

QString dayOf(const QString& value, EngineKind engine)
{
    return engine == EngineKind::Sqlite ? QStringLiteral("date(%1)").arg(value)
                                        : QStringLiteral("CAST(%1 AS DATE)").arg(value);
}

// The contract's customer's standing row, and its vehicle's papers, with a condition on them.
QString standingWhere(const QString& condition)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM \"客户资质\" sq JOIN \"客户信息\" c ON c.\"ID\" = sq.\"客户ID\" "
                          "WHERE %1 = NEW.\"客户ID\" AND %2)")
        .arg(customerTextOf(QStringLiteral("c")), condition);
}

QString papersWhere(const QString& condition)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM \"车辆证件\" vp JOIN \"车辆信息\" v ON v.\"ID\" = vp.\"车辆ID\" "
                          "WHERE v.\"车牌号码\" = NEW.\"车牌ID\" AND %1)")
        .arg(condition);
}

QString endsByReturn(const QString& column, EngineKind engine)
{
    return QStringLiteral("%1 IS NOT NULL AND %2 <= %3")
        .arg(column, dayOf(column, engine), dayOf(QStringLiteral("NEW.\"还车时间\""), engine));
}

// Checked in this order, the first that applies refuses.
std::vector<std::pair<QString, QString>> rentOutRefusals(EngineKind engine)
{
    return {
        {fitness::bannedMessage, standingWhere(QStringLiteral("sq.\"禁止租车\" = '是'"))},
        {fitness::licenceMessage, standingWhere(endsByReturn(QStringLiteral("sq.\"驾驶证到期\""), engine))},
        {fitness::insuranceMessage, papersWhere(endsByReturn(QStringLiteral("vp.\"保险到期\""), engine))},
        {fitness::inspectionMessage, papersWhere(endsByReturn(QStringLiteral("vp.\"年检到期\""), engine))},
    };
}

// An open contract changed in what the checks read: opened, its return day moved, or another
// vehicle or customer (a rename, which leaves no row with the old text, is no other one).
QString changedOpenContract(EngineKind engine)
{
    const QString d = engine == EngineKind::Sqlite ? QStringLiteral(" IS NOT ") : QStringLiteral(" IS DISTINCT FROM ");
    return QStringLiteral(
               "NEW.\"合同状态\" = '出租' AND (COALESCE(OLD.\"合同状态\", '') <> '出租' OR "
               "OLD.\"还车时间\"%1NEW.\"还车时间\" OR (OLD.\"车牌ID\"%1NEW.\"车牌ID\" AND EXISTS (SELECT 1 "
               "FROM \"车辆信息\" w WHERE w.\"车牌号码\" = OLD.\"车牌ID\")) OR (OLD.\"客户ID\"%1NEW.\"客户ID\" "
               "AND EXISTS (SELECT 1 FROM \"客户信息\" c WHERE %2 = OLD.\"客户ID\")))")
        .arg(d, customerTextOf(QStringLiteral("c")));
}

const QString kLowMileage = QStringLiteral("NEW.\"还车里程\" < NEW.\"出车里程\"");

} // namespace fitnessRules

namespace bookingRules {
void addSqlite(SqliteRules& r);
} // namespace bookingRules

std::vector<SchemaObject> sqliteRules()
{
    SqliteRules r;
    const auto raise = &SqliteRules::raise;
    const QString contracts = QStringLiteral("汽车租赁信息");
    const QString vehicles = QStringLiteral("车辆信息");

    // Contracts.
    r.add(QStringLiteral("cr_contract_insert_check"), QStringLiteral("BEFORE INSERT"), contracts, QString(),
          sqliteContractChecks(false));
    r.add(QStringLiteral("cr_contract_insert_take"), QStringLiteral("AFTER INSERT"), contracts,
          QStringLiteral("NEW.\"合同状态\" = '出租'"), QStringLiteral("  %1;\n").arg(takeNewVehicle()));
    r.add(QStringLiteral("cr_contract_update_check"), QStringLiteral("BEFORE UPDATE"), contracts, QString(),
          sqliteContractChecks(true));
    r.add(QStringLiteral("cr_contract_update_vehicle"), QStringLiteral("AFTER UPDATE"), contracts,
          QStringLiteral("COALESCE(OLD.\"合同状态\", '') IS NOT COALESCE(NEW.\"合同状态\", '') OR "
                         "COALESCE(OLD.\"车牌ID\", '') IS NOT COALESCE(NEW.\"车牌ID\", '')"),
          QStringLiteral("  %1 AND COALESCE(OLD.\"合同状态\", '') = '出租';\n  %2 AND NEW.\"合同状态\" = '出租';\n")
              .arg(freeOldVehicle(), takeNewVehicle()));
    r.add(QStringLiteral("cr_contract_delete_vehicle"), QStringLiteral("AFTER DELETE"), contracts,
          QStringLiteral("OLD.\"合同状态\" = '出租'"), QStringLiteral("  %1;\n").arg(freeOldVehicle()));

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

    // Customers, member types and modes.
    const QString customers = QStringLiteral("客户信息");
    const QString noType = filled(QStringLiteral("NEW.\"会员类型\"")) + QStringLiteral(" AND NOT ") +
                           named(kMemberType, QStringLiteral("NEW.\"会员类型\""));
    r.add(QStringLiteral("cr_customer_insert_check"), QStringLiteral("BEFORE INSERT"), customers, QString(),
          raise(kNoMemberType, noType));
    r.add(QStringLiteral("cr_customer_update_check"), QStringLiteral("BEFORE UPDATE"), customers,
          sqliteIs(changed(QStringLiteral("会员类型"))), raise(kNoMemberType, noType));
    r.add(QStringLiteral("cr_customer_delete_check"), QStringLiteral("BEFORE DELETE"), customers, QString(),
          raise(kCustomerInUse, openContractFor(customerTextOf(QStringLiteral("OLD")))));
    r.add(QStringLiteral("cr_customer_rename"), QStringLiteral("AFTER UPDATE"), customers,
          QStringLiteral("%1 IS NOT %2")
              .arg(customerTextOf(QStringLiteral("OLD")), customerTextOf(QStringLiteral("NEW"))),
          carryCustomer());
    r.add(QStringLiteral("cr_member_type_delete_check"), QStringLiteral("BEFORE DELETE"), kMemberType.table, QString(),
          raise(kMemberTypeInUse, memberTypeInUse()));
    r.add(QStringLiteral("cr_member_type_rename"), QStringLiteral("AFTER UPDATE"), kMemberType.table,
          QStringLiteral("COALESCE(OLD.\"会员类型名称\", '') IS NOT COALESCE(NEW.\"会员类型名称\", '')"),
          carryName(kMemberType, customers, QStringLiteral("会员类型"), true));
    const QString modeInUse = QStringLiteral("EXISTS (SELECT 1 FROM \"汽车租赁信息\" k WHERE k.\"合同状态\" = '出租' "
                                             "AND k.\"租赁模式\" = OLD.\"租赁模式\")");
    r.add(QStringLiteral("cr_mode_delete_check"), QStringLiteral("BEFORE DELETE"), kMode.table, QString(),
          raise(kModeInUse, modeInUse));
    r.add(QStringLiteral("cr_mode_rename_check"), QStringLiteral("BEFORE UPDATE"), kMode.table,
          sqliteIs(changed(QStringLiteral("租赁模式"))), raise(kModeInUse, modeInUse));

    // The operation log is written once and never changed.
    const QString readOnly = QStringLiteral("  SELECT RAISE(ABORT, '操作日志不能修改或删除');\n");
    r.add(QStringLiteral("cr_action_log_no_update"), QStringLiteral("BEFORE UPDATE"), QStringLiteral("操作日志"),
          QString(), readOnly);
    r.add(QStringLiteral("cr_action_log_no_delete"), QStringLiteral("BEFORE DELETE"), QStringLiteral("操作日志"),
          QString(), readOnly);
    // Who may drive and what may be driven.
    const QString keptTerms = QStringLiteral("合同条款");
    r.add(QStringLiteral("cr_terms_mileage_insert"), QStringLiteral("BEFORE INSERT"), keptTerms, QString(),
          raise(fitness::mileageMessage, fitnessRules::kLowMileage));
    r.add(QStringLiteral("cr_terms_mileage_update"), QStringLiteral("BEFORE UPDATE"), keptTerms, QString(),
          raise(fitness::mileageMessage, fitnessRules::kLowMileage));
    QString fit;
    for (const auto& [message, when] : fitnessRules::rentOutRefusals(EngineKind::Sqlite))
        fit += raise(message, when);
    r.add(QStringLiteral("cr_fitness_contract_insert"), QStringLiteral("BEFORE INSERT"), contracts,
          QStringLiteral("NEW.\"合同状态\" = '出租'"), fit);
    r.add(QStringLiteral("cr_fitness_contract_update"), QStringLiteral("BEFORE UPDATE"), contracts,
          fitnessRules::changedOpenContract(EngineKind::Sqlite), fit);
    bookingRules::addSqlite(r);
    return r.list;
}

// --- PostgreSQL -----------------------------------------------------------------------------

struct PostgresRules
{
    std::vector<SchemaObject> list;

    static QString raise(const QString& message, const QString& when)
    {
        return QStringLiteral("  IF %1 THEN RAISE EXCEPTION %2 USING ERRCODE = 'check_violation'; END IF;\n")
            .arg(when, sqlText(message));
    }
    // A check locks the rows it relies on and then reads what is committed, which a transaction
    // reading from its first snapshot (REPEATABLE READ, SERIALIZABLE) would not see: such a
    // transaction may not write where a rule watches. The program's own sessions say READ
    // COMMITTED; a hand-typed session at the server's other default is told what to do.
    static QString readCommittedOnly()
    {
        return QStringLiteral("  IF current_setting('transaction_isolation') <> 'read committed' THEN RAISE EXCEPTION "
                              "%1 USING ERRCODE = 'check_violation'; END IF;\n")
            .arg(sqlText(kReadCommittedOnly));
    }
    // Locks the rows the check relies on and refuses when there is none: another workstation's
    // delete or rename of them waits for this transaction, and this one sees theirs.
    static QString lockOrRaise(const QString& message, const QString& from, const QString& where, bool update = false)
    {
        return QStringLiteral("    PERFORM 1 FROM %1 WHERE %2 FOR %3;\n    IF NOT FOUND THEN RAISE EXCEPTION %4 "
                              "USING ERRCODE = 'check_violation'; END IF;\n")
            .arg(from, where, update ? QStringLiteral("UPDATE") : QStringLiteral("SHARE"), sqlText(message));
    }
    // One function and its trigger, both named name.
    // when: the trigger's WHEN condition over NEW, so that rows it cannot concern (a returned
    // contract carried over to a renamed customer) do not call the function at all.
    void add(const QString& name, const QString& moment, const QString& table, const QString& body,
             const QString& result, const QString& declare = QString(), const QString& when = QString())
    {
        SchemaObject f;
        f.type = SchemaObjectType::Function;
        f.name = name;
        f.table = table;
        f.body = QStringLiteral("\n%1BEGIN\n%2%3  RETURN %4;\nEND\n")
                     .arg(declare.isEmpty() ? QString() : QStringLiteral("DECLARE\n  ") + declare + QLatin1Char('\n'),
                          readCommittedOnly(), body, result);
        f.create = QStringLiteral("CREATE FUNCTION \"%1\"() RETURNS trigger LANGUAGE plpgsql AS $body$%2$body$")
                       .arg(name, f.body);
        list.push_back(f);
        SchemaObject t =
            trigger(name, table,
                    QStringLiteral("CREATE TRIGGER \"%1\" %2 ON %3 FOR EACH ROW%4 EXECUTE FUNCTION \"%1\"()")
                        .arg(name, moment, sqlName(table),
                             when.isEmpty() ? QString() : QStringLiteral(" WHEN (%1)").arg(when)));
        t.function = name;
        t.triggerType = postgresTriggerType(moment, true);
        list.push_back(t);
    }
};

QString postgresContractChecks(bool update)
{
    const auto raise = &PostgresRules::raise;
    const auto lock = [](const auto&... a) { return PostgresRules::lockOrRaise(a...); };
    const QString newPlate = QStringLiteral("NEW.\"车牌ID\"");
    const QString notAvailable = QStringLiteral("COALESCE(w.\"汽车状态\", '') <> '正常'");
    QString s;
    if (update)
        s += raise(kReopen, QStringLiteral("OLD.\"合同状态\" = '归还' AND NEW.\"合同状态\" = '出租'"));
    s += raise(kNoReturnDate, closingWithoutDate(update));
    s += QStringLiteral("  IF %1 THEN\n").arg(openingCondition(update));
    // The vehicle row is locked for the change of its state that follows.
    s += lock(kNoVehicle, QStringLiteral("\"车辆信息\""), QStringLiteral("\"车牌号码\" = NEW.\"车牌ID\""), true);
    s += raise(kSecondContract, openContractOn(newPlate, update ? QStringLiteral("NEW.\"ID\"") : QString()));
    s += raise(kNotAvailable,
               vehicleWith(newPlate, notAvailable) +
                   (update ? QStringLiteral(" AND NOT (") + renameCondition() + QLatin1Char(')') : QString()));
    s += QStringLiteral("  END IF;\n");
    s += QStringLiteral("  IF %1 THEN\n").arg(linkChanged(update, QStringLiteral("客户ID")));
    s += lock(kNoCustomer, QStringLiteral("\"客户信息\" c"), customerNamed(QStringLiteral("NEW.\"客户ID\"")));
    s += QStringLiteral("  END IF;\n");
    s += QStringLiteral("  IF %1 THEN\n").arg(linkChanged(update, QStringLiteral("租赁模式")));
    s += lock(kNoMode, QStringLiteral("\"租赁模式\""), QStringLiteral("\"租赁模式\" = NEW.\"租赁模式\""));
    s += QStringLiteral("  END IF;\n");
    return s;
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

// Bookings ahead. SQLite writes one transaction at a time (BEGIN IMMEDIATE), so a check inside the
// writing statement sees every booking already stored; on PostgreSQL every check first locks the
// vehicle row, so that two workstations booking or renting one car at the same moment follow
// one another and the second sees the first's row.
namespace bookingRules {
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

void addSqlite(SqliteRules& r)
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

void addPostgres(PostgresRules& r)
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

} // namespace bookingRules

std::vector<SchemaObject> postgresRules()
{
    PostgresRules r;
    const auto raise = &PostgresRules::raise;
    const auto lock = [](const auto&... a) { return PostgresRules::lockOrRaise(a...); };
    const QString contracts = QStringLiteral("汽车租赁信息");
    const QString vehicles = QStringLiteral("车辆信息");

    // Contracts.
    r.add(QStringLiteral("cr_contract_check"), QStringLiteral("BEFORE INSERT OR UPDATE"), contracts,
          QStringLiteral("  IF TG_OP = 'INSERT' THEN\n%1  ELSE\n%2  END IF;\n")
              .arg(postgresContractChecks(false), postgresContractChecks(true)),
          QStringLiteral("NEW"), QString(),
          QStringLiteral("NEW.\"合同状态\" = '出租' OR (NEW.\"合同状态\" = '归还' AND NEW.\"归还日期\" IS NULL)"));
    // A car on one contract at a time, checked with the car's row held; the refusal names the
    // contract in the way.
    r.add(QStringLiteral("cr_contract_overlap"), QStringLiteral("BEFORE INSERT OR UPDATE OF ") + kPeriodColumns,
          contracts,
          QStringLiteral(
              "  IF TG_OP = 'UPDATE' AND NOT %1 THEN\n    RETURN NEW;\n  END IF;\n"
              "  PERFORM 1 FROM \"车辆信息\" WHERE \"车牌号码\" = NEW.\"车牌ID\" FOR UPDATE;\n"
              // Planned afresh for each row with its values: a plan kept from when the table was
              // small would read all of it for every contract of a large office.
              "  EXECUTE %2 INTO other USING NEW.\"车牌ID\", NEW.\"ID\", %4;\n"
              "  IF other.\"租车时间\" IS NOT NULL AND (other.e IS NULL OR other.e > NEW.\"租车时间\") THEN RAISE "
              "EXCEPTION '%% (合同编号 "
              "%%, 租车时间 %%, 归还日期 %%)', %3, other.\"合同编号\", other.\"租车时间\", COALESCE(CAST(other.e "
              "AS VARCHAR), '未还') USING ERRCODE = 'check_violation'; END IF;\n")
              .arg(periodOrCarChanged(),
                   sqlText(overlap::lastBeforeEnd(QStringLiteral("$1"), QStringLiteral("$2"),
                                                  QStringLiteral("CAST($3 AS TIMESTAMP(0))"))),
                   sqlText(overlap::message), overlap::periodEnd(QStringLiteral("NEW.")))
              .replace(QStringLiteral("%%"), QStringLiteral("%")),
          QStringLiteral("NEW"), QStringLiteral("other record;"), overlap::hasPeriod(QStringLiteral("NEW.")));
    // As on SQLite, only a change of state or plate moves a vehicle: a contract carried over to a
    // renamed customer does not call it.
    r.add(QStringLiteral("cr_contract_vehicle"),
          QStringLiteral("AFTER INSERT OR UPDATE OF \"合同状态\", \"车牌ID\" OR DELETE"), contracts,
          QStringLiteral(
              "  IF TG_OP IN ('UPDATE', 'DELETE') AND COALESCE(OLD.\"合同状态\", '') = '出租' AND (TG_OP = 'DELETE' OR "
              "COALESCE(NEW.\"合同状态\", '') <> '出租' OR COALESCE(OLD.\"车牌ID\", '') <> COALESCE(NEW.\"车牌ID\", "
              "'')) THEN\n    %1;\n  END IF;\n"
              "  IF TG_OP IN ('INSERT', 'UPDATE') AND NEW.\"合同状态\" = '出租' THEN\n    %2;\n  END IF;\n")
              .arg(freeOldVehicle(), takeNewVehicle()),
          QStringLiteral("NULL"));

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

    // Customers, member types and modes.
    const QString customers = QStringLiteral("客户信息");
    r.add(QStringLiteral("cr_customer_check"), QStringLiteral("BEFORE INSERT OR UPDATE"), customers,
          QStringLiteral("  IF %1 AND (TG_OP = 'INSERT' OR NEW.\"会员类型\" IS DISTINCT FROM OLD.\"会员类型\") THEN\n%2"
                         "  END IF;\n")
              .arg(filled(QStringLiteral("NEW.\"会员类型\"")),
                   lock(kNoMemberType, QStringLiteral("\"会员类型信息\""),
                        QStringLiteral("\"会员类型名称\" = NEW.\"会员类型\""))),
          QStringLiteral("NEW"));
    r.add(QStringLiteral("cr_customer_delete_check"), QStringLiteral("BEFORE DELETE"), customers,
          raise(kCustomerInUse, openContractFor(customerTextOf(QStringLiteral("OLD")))), QStringLiteral("OLD"));
    r.add(QStringLiteral("cr_customer_rename"), QStringLiteral("AFTER UPDATE"), customers,
          QStringLiteral("  IF %1 IS DISTINCT FROM %2 THEN\n    %3  END IF;\n")
              .arg(customerTextOf(QStringLiteral("OLD")), customerTextOf(QStringLiteral("NEW")), carryCustomer()),
          QStringLiteral("NULL"));
    r.add(QStringLiteral("cr_member_type_delete_check"), QStringLiteral("BEFORE DELETE"), kMemberType.table,
          raise(kMemberTypeInUse, memberTypeInUse()), QStringLiteral("OLD"));
    r.add(QStringLiteral("cr_member_type_rename"), QStringLiteral("AFTER UPDATE"), kMemberType.table,
          QStringLiteral("  IF OLD.\"会员类型名称\" IS DISTINCT FROM NEW.\"会员类型名称\" THEN\n    %1  END IF;\n")
              .arg(carryName(kMemberType, customers, QStringLiteral("会员类型"), true)),
          QStringLiteral("NULL"));
    r.add(QStringLiteral("cr_mode_check"), QStringLiteral("BEFORE UPDATE OR DELETE"), kMode.table,
          QStringLiteral("  IF TG_OP = 'DELETE' OR %1 THEN\n%2  END IF;\n  IF TG_OP = 'DELETE' THEN\n    RETURN OLD;\n"
                         "  END IF;\n")
              .arg(changed(QStringLiteral("租赁模式")),
                   raise(kModeInUse, QStringLiteral("EXISTS (SELECT 1 FROM \"汽车租赁信息\" k WHERE k.\"合同状态\" = "
                                                    "'出租' AND k.\"租赁模式\" = OLD.\"租赁模式\")"))),
          QStringLiteral("NEW"));

    // The operation log is written once and never changed.
    SchemaObject f;
    f.type = SchemaObjectType::Function;
    f.name = QStringLiteral("cr_action_log_read_only");
    f.table = QStringLiteral("操作日志");
    f.body =
        QStringLiteral("\nBEGIN\n  RAISE EXCEPTION '操作日志不能修改或删除' USING ERRCODE = 'check_violation';\nEND\n");
    f.create = QStringLiteral("CREATE FUNCTION \"cr_action_log_read_only\"() RETURNS trigger LANGUAGE plpgsql AS "
                              "$body$%1$body$")
                   .arg(f.body);
    r.list.push_back(f);
    SchemaObject t =
        trigger(f.name, f.table,
                QStringLiteral("CREATE TRIGGER \"cr_action_log_read_only\" BEFORE UPDATE OR DELETE ON "
                               "\"操作日志\" FOR EACH ROW EXECUTE FUNCTION \"cr_action_log_read_only\"()"));
    t.function = f.name;
    t.triggerType = postgresTriggerType(QStringLiteral("BEFORE UPDATE OR DELETE"), true);
    r.list.push_back(t);
    SchemaObject truncate = trigger(QStringLiteral("cr_action_log_no_truncate"), f.table,
                                    QStringLiteral("CREATE TRIGGER \"cr_action_log_no_truncate\" BEFORE TRUNCATE ON "
                                                   "\"操作日志\" FOR EACH STATEMENT EXECUTE FUNCTION "
                                                   "\"cr_action_log_read_only\"()"));
    truncate.function = f.name;
    truncate.triggerType = postgresTriggerType(QStringLiteral("BEFORE TRUNCATE"), false);
    r.list.push_back(truncate);

    // The words of the two states, kept by the server itself.
    const auto check = [&](const QString& name, const QString& table, const QString& condition) {
        SchemaObject c;
        c.type = SchemaObjectType::Check;
        c.name = name;
        c.table = table;
        c.create =
            QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 CHECK (%3)").arg(sqlName(table), sqlName(name), condition);
        r.list.insert(r.list.begin(), c);
    };
    check(QStringLiteral("ck汽车租赁信息_合同状态"), contracts,
          QStringLiteral("COALESCE(\"合同状态\", '') IN %1").arg(kContractWords));
    check(QStringLiteral("ck车辆信息_汽车状态"), vehicles,
          QStringLiteral("\"汽车状态\" IS NULL OR \"汽车状态\" IN %1").arg(kVehicleWords));
    // Who may drive and what may be driven. A standing or papers row locks its master row for
    // update, and a rent-out locks the customer and the car for share: a ban and a rent-out of
    // the same customer on two workstations follow one another, the later seeing the earlier.
    const struct
    {
        const char* name;
        const char* child;
        const char* column;
        const char* master;
        const QString& message;
    } links[] = {
        {"cr_standing_link", "客户资质", "客户ID", "客户信息", fitness::noCustomerMessage},
        {"cr_papers_link", "车辆证件", "车辆ID", "车辆信息", fitness::noVehicleMessage},
    };
    for (const auto& l : links) {
        QString body = QStringLiteral("  PERFORM 1 FROM %1 WHERE \"ID\" = NEW.%2 FOR UPDATE;\n")
                           .arg(sqlName(QString::fromUtf8(l.master)), sqlName(QString::fromUtf8(l.column)));
        body += raise(l.message, QStringLiteral("NOT FOUND"));
        r.add(QString::fromUtf8(l.name), QStringLiteral("BEFORE INSERT OR UPDATE"), QString::fromUtf8(l.child), body,
              QStringLiteral("NEW"));
    }
    // The mileage as the car came back, on the contract's kept terms.
    r.add(QStringLiteral("cr_terms_mileage"), QStringLiteral("BEFORE INSERT OR UPDATE"), QStringLiteral("合同条款"),
          raise(fitness::mileageMessage, fitnessRules::kLowMileage), QStringLiteral("NEW"));
    QString fit =
        QStringLiteral("  IF TG_OP = 'INSERT' THEN\n    checking := COALESCE(NEW.\"合同状态\" = '出租', false);\n"
                       "  ELSE\n    checking := COALESCE(%1, false);\n  END IF;\n  IF checking THEN\n")
            .arg(fitnessRules::changedOpenContract(EngineKind::Postgres));
    fit += QStringLiteral("    PERFORM 1 FROM \"客户信息\" c WHERE %1 = NEW.\"客户ID\" FOR SHARE;\n"
                          "    PERFORM 1 FROM \"车辆信息\" v WHERE v.\"车牌号码\" = NEW.\"车牌ID\" FOR SHARE;\n")
               .arg(customerTextOf(QStringLiteral("c")));
    for (const auto& [message, when] : fitnessRules::rentOutRefusals(EngineKind::Postgres))
        fit += raise(message, when);
    fit += QStringLiteral("  END IF;\n");
    r.add(QStringLiteral("cr_fitness_contract"), QStringLiteral("BEFORE INSERT OR UPDATE"), contracts, fit,
          QStringLiteral("NEW"), QStringLiteral("checking boolean;"), QStringLiteral("NEW.\"合同状态\" = '出租'"));
    bookingRules::addPostgres(r);
    return r.list;
}

} // namespace

int postgresTriggerType(const QString& moment, bool forEachRow)
{
    int type = forEachRow ? 1 : 0;
    if (moment.contains(QLatin1String("BEFORE")))
        type |= 2;
    if (moment.contains(QLatin1String("INSERT")))
        type |= 4;
    if (moment.contains(QLatin1String("DELETE")))
        type |= 8;
    if (moment.contains(QLatin1String("UPDATE")))
        type |= 16;
    if (moment.contains(QLatin1String("TRUNCATE")))
        type |= 32;
    return type;
}

std::vector<SchemaObject> contractRules(EngineKind engine)
{
    return engine == EngineKind::Sqlite ? sqliteRules() : postgresRules();
}

std::vector<SchemaObject> retiredContractRules(EngineKind)
{
    return {};
}
