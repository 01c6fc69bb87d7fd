// The contract rules: a contract opens only on a vehicle that is there, "正常" and on no other
// open contract over the same period, for a customer and a mode that exist; it is "出租" or
// "归还", closed only with its return date and never reopened; opening, moving, settling or
// deleting it sets its vehicle's state.
#include "data/contract_overlap.h"
#include "data/schema_rule_kit.h"

namespace schemarules {

namespace {

const QString kNoVehicle = QStringLiteral("没有这个车牌号码的车辆, 不能出租!");
const QString kSecondContract = QStringLiteral("该车已有未还车的合同, 不能再次出租!");
const QString kNotAvailable = QStringLiteral("该车不是正常状态, 不能出租!");
const QString kNoCustomer = QStringLiteral("没有这个客户, 不能出租!");
const QString kNoMode = QStringLiteral("没有这个租赁模式, 不能出租!");
const QString kContractWord = QStringLiteral("合同状态只能是出租或归还!");
const QString kNoReturnDate = QStringLiteral("没有归还日期, 合同不能设为归还!");
const QString kReopen = QStringLiteral("已归还的合同不能再设为出租!");

const QString kContractWords = QStringLiteral("('出租', '归还')");

QString customerNamed(const QString& text)
{
    return QStringLiteral("%1 = (%2 || '')").arg(customerTextOf(QStringLiteral("c")), text);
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

} // namespace

void addContractRules(SqliteRules& r)
{
    const QString contracts = QStringLiteral("汽车租赁信息");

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
}

void addContractRules(PostgresRules& r)
{
    const QString contracts = QStringLiteral("汽车租赁信息");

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
    // The words of the two states, kept by the server itself.
    r.addCheck(QStringLiteral("ck汽车租赁信息_合同状态"), contracts,
               QStringLiteral("COALESCE(\"合同状态\", '') IN %1").arg(kContractWords));
}

} // namespace schemarules
