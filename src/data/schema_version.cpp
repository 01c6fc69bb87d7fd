#include "data/schema_version.h"

#include "data/branch_table.h"
#include "data/contract_overlap.h"
#include "data/contract_terms_table.h"
#include "data/integrity_check.h"
#include "data/reservation_table.h"
#include "data/schema.h"
#include "data/schema_differences.h"
#include "data/session.h"
#include "data/sign_in_failures_table.h"

#include <QStringList>
#include <functional>

namespace {

constexpr int kFirstVersion = 1;
// 2: the contract rules; 3: 登录失败; 4: 公司信息; 5: 操作日志; 6: every link held by the
// database, the rules checked against the description, failed sign-ins per workstation; 7: the
// rules hold at any isolation, a master's ID kept while rows name it, a picked-up booking names
// its contract, what became of a booking's advance, bookings kept off late cars, the paper as
// signed kept with the contract's terms; 8: a whole number takes no fraction on either engine,
// the overlap check finds a car's last contract by the plate's index alone; the chain of
// branches, where each car is, transfers between branches and one-way fees.
constexpr int kNewestVersion = 8;

void storeVersion(clsCurrentDb& db, int version)
{
    if (db.engine() == EngineKind::Sqlite) {
        // A pragma takes no parameter; the number is the program's own.
        db.executeScript(QStringLiteral("PRAGMA user_version = %1").arg(version));
        return;
    }
    db.executeScript(QStringLiteral("CREATE TABLE IF NOT EXISTS \"数据库版本\" (\"版本\" INTEGER NOT NULL)"));
    db.ExeSql(QStringLiteral("delete from \"数据库版本\""));
    db.ExeSql(QStringLiteral("insert into \"数据库版本\" (\"版本\") values (?)"), {version});
}

bool tableExists(clsCurrentDb& db, const QString& table)
{
    const RecordSet rs =
        db.engine() == EngineKind::Sqlite
            ? db.OpenRecordset(QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = ?"),
                               {table})
            : db.OpenRecordset(QStringLiteral("select count(*) from information_schema.tables where table_name = ? "
                                              "and table_schema = current_schema()"),
                               {table});
    return rs.number(0, 0) > 0;
}

bool columnExists(clsCurrentDb& db, const QString& table, const QString& column)
{
    const RecordSet rs =
        db.engine() == EngineKind::Sqlite
            ? db.OpenRecordset(QStringLiteral("select count(*) from pragma_table_info(?) where name = ?"),
                               {table, column})
            : db.OpenRecordset(QStringLiteral("select count(*) from information_schema.columns where table_name = ? "
                                              "and column_name = ? and table_schema = current_schema()"),
                               {table, column});
    return rs.number(0, 0) > 0;
}

// A change of stored values (or of a table's columns) that a database made by an older version
// needs to reach version `to`: run in order, inside the upgrade's transaction, after the missing
// tables are made and before the rules are made again. A new table, index or rule needs none:
// it is one entry of the description (schema.h).
struct DataStep
{
    int to;
    std::function<void(clsCurrentDb&)> run;
    // Run once the columns that version added are there (below), not before.
    bool afterColumns = false;
};

const std::vector<DataStep>& dataSteps()
{
    static const std::vector<DataStep> list = {
        // Failed sign-ins are counted per workstation: the column joins the key, and the counts
        // kept before become the names' counts over every workstation.
        {6,
         [](clsCurrentDb& db) {
             if (!columnExists(db, QString::fromUtf8(kSignInFailuresTable), QStringLiteral("工作站")))
                 db.executeScript(signInFailuresPerWorkstationScript(db.engine()));
         }},
        // Contracts an older program rented out keep the master data of the day as their terms.
        {6, [](clsCurrentDb& db) { fillTermsOfOpenContracts(db); }},
        // The office becomes the one branch of its chain: every car, contract and booking at it.
        {8, [](clsCurrentDb& db) { placeOfficeInFirstBranch(db); }, true},
    };
    return list;
}

// Every table that is missing, the data steps from the stored version on, the columns still
// missing, then every rule afresh: the rules of an older version, and one dropped or changed by hand, are replaced by
// the described ones.
void applyDescription(clsCurrentDb& db, int from)
{
    const std::vector<SchemaObject>& objects = schemaObjects(db.engine());
    for (const SchemaObject& o : objects) {
        if (o.type == SchemaObjectType::Table && !tableExists(db, o.name))
            db.executeScript(o.create);
    }
    for (const DataStep& step : dataSteps()) {
        if (from < step.to && !step.afterColumns)
            step.run(db);
    }
    // A column a later version added to a table that was there, and that no data step made:
    // empty in the old rows.
    for (const SchemaObject& o : objects) {
        if (o.type != SchemaObjectType::Table)
            continue;
        for (int i = 0; i < o.columns.size() && i < o.columnDefinitions.size(); ++i) {
            if (!columnExists(db, o.name, o.columns[i]))
                db.executeScript(
                    QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(sqlName(o.name), o.columnDefinitions[i]));
        }
    }
    for (const DataStep& step : dataSteps()) {
        if (from < step.to && step.afterColumns)
            step.run(db);
    }
    // Objects the description does not have go, and a table's constraint changed by hand is made
    // again; the rules follow below.
    for (const SchemaDifference& d : schemaDifferences(db)) {
        if (!d.repair.isEmpty())
            db.executeScript(d.repair);
    }
    for (const SchemaObject& o : retiredRules(db.engine()))
        db.executeScript(dropStatement(o));
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        if (isRule(*it))
            db.executeScript(dropStatement(*it));
    }
    for (const SchemaObject& o : objects) {
        if (isRule(o))
            db.executeScript(o.create);
    }
    addReservationExclusion(db);
    addContractExclusion(db);
}

} // namespace

int newestSchemaVersion()
{
    return kNewestVersion;
}

int schemaVersion(clsCurrentDb& db)
{
    int version = 0;
    if (db.engine() == EngineKind::Sqlite) {
        version = static_cast<int>(db.OpenRecordset(QStringLiteral("PRAGMA user_version")).number(0, 0));
    } else if (tableExists(db, QStringLiteral("数据库版本"))) {
        const RecordSet rs = db.OpenRecordset(QStringLiteral("select max(\"版本\") from \"数据库版本\""));
        if (rs.RecordCount() > 0 && !rs.isNull(0, 0))
            version = static_cast<int>(rs.number(0, 0));
    }
    return version <= 0 ? kFirstVersion : version;
}

int upgradeSchema(clsCurrentDb& db)
{
    const int from = schemaVersion(db);
    if (from > kNewestVersion)
        return from;
    if (from == kNewestVersion && findSchemaDifferences(db).isEmpty())
        return from;
    WriteTransaction tx(db);
    // Read again inside the transaction: another workstation may have upgraded meanwhile. A
    // reloaded copy has this version's tables and rules and only lost its number.
    if (findSchemaDifferences(db).isEmpty()) {
        if (schemaVersion(db) != kNewestVersion)
            storeVersion(db, kNewestVersion);
        tx.commit();
        return kNewestVersion;
    }
    applyDescription(db, schemaVersion(db));
    storeVersion(db, kNewestVersion);
    tx.commit();
    // The planner's statistics, so that the new indexes and views are used as meant.
    db.executeScript(QStringLiteral("ANALYZE"));
    return kNewestVersion;
}

void makeNewestSchema(clsCurrentDb& db)
{
    for (const SchemaObject& o : schemaObjects(db.engine()))
        db.executeScript(o.create);
    addReservationExclusion(db);
    addContractExclusion(db);
    // Every office is a chain of at least one branch.
    ensureFirstBranch(db);
    storeVersion(db, kNewestVersion);
}

QString schemaVersionProblem(int version, const QString& location)
{
    if (version < newestSchemaVersion())
        return QStringLiteral("数据库 %1 是旧版本 (版本 %2, 本程序需要版本 %3), 缺少本程序需要的规则和表。"
                              "请先备份数据库, 再运行 carrental-db upgrade %1 升级, 然后重新登录。")
            .arg(location)
            .arg(version)
            .arg(newestSchemaVersion());
    if (version > newestSchemaVersion())
        return QStringLiteral("数据库 %1 的版本 (%2) 比本程序新 (本程序只认识到版本 %3), 请使用新版本的程序。")
            .arg(location)
            .arg(version)
            .arg(newestSchemaVersion());
    return QString();
}

QString schemaRulesProblem(const QStringList& differences, const QString& location)
{
    if (differences.isEmpty())
        return QString();
    QStringList shown = differences.mid(0, 5);
    if (differences.size() > shown.size())
        shown << QStringLiteral("等 %1 处").arg(differences.size());
    return QStringLiteral("数据库 %1 的规则不完整 (%2)。请先备份数据库, 再运行 carrental-db upgrade %1 "
                          "恢复规则, 然后重新登录。")
        .arg(location, shown.join(QStringLiteral("; ")));
}
