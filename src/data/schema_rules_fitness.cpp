#include "data/fitness_tables.h"
#include "data/schema_rule_kit.h"

namespace schemarules {

namespace {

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

} // namespace

void addFitnessRules(SqliteRules& r)
{
    const auto raise = &SqliteRules::raise;
    const QString contracts = QStringLiteral("汽车租赁信息");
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
}

void addFitnessRules(PostgresRules& r)
{
    const auto raise = &PostgresRules::raise;
    const QString contracts = QStringLiteral("汽车租赁信息");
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
}

} // namespace schemarules
