#include "data/schema_version.h"

#include "data/action_log.h"
#include "data/office_table.h"
#include "data/reservation_table.h"
#include "data/schema_rules.h"
#include "data/session.h"
#include "data/sign_in_failures_table.h"

#include <functional>

namespace {

constexpr int kFirstVersion = 1;

struct UpgradeStep
{
    int from; // the version the step starts from; it makes from + 1
    std::function<void(clsCurrentDb&)> run;
};

// In order. A new step is appended here, and nothing else changes.
const std::vector<UpgradeStep>& steps()
{
    static const std::vector<UpgradeStep> list = {
        {1, [](clsCurrentDb& db) { db.executeScript(contractRulesScript(db.engine())); }},
        {2, [](clsCurrentDb& db) { db.executeScript(signInFailuresTableDdl(db.engine())); }},
        {3, [](clsCurrentDb& db) { db.executeScript(officeTableScript(db.engine())); }},
        {4, [](clsCurrentDb& db) { db.executeScript(actionLogTableScript(db.engine())); }},
        // Version 11 when merged beside the steps 6 to 10 of the other branches.
        {5, [](clsCurrentDb& db) { makeReservationTable(db); }},
    };
    return list;
}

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

} // namespace

int newestSchemaVersion()
{
    return kFirstVersion + static_cast<int>(steps().size());
}

int schemaVersion(clsCurrentDb& db)
{
    int version = 0;
    if (db.engine() == EngineKind::Sqlite) {
        version = static_cast<int>(db.OpenRecordset(QStringLiteral("PRAGMA user_version")).number(0, 0));
    } else {
        const RecordSet table =
            db.OpenRecordset(QStringLiteral("select count(*) from information_schema.tables where table_name = ? "
                                            "and table_schema = current_schema()"),
                             {QStringLiteral("数据库版本")});
        if (table.number(0, 0) > 0) {
            const RecordSet rs = db.OpenRecordset(QStringLiteral("select max(\"版本\") from \"数据库版本\""));
            if (rs.RecordCount() > 0 && !rs.isNull(0, 0))
                version = static_cast<int>(rs.number(0, 0));
        }
    }
    return version <= 0 ? kFirstVersion : version;
}

int upgradeSchema(clsCurrentDb& db)
{
    int version = schemaVersion(db);
    for (const UpgradeStep& step : steps()) {
        if (step.from != version)
            continue;
        WriteTransaction tx(db);
        // Read again inside the transaction: another workstation may have upgraded meanwhile.
        if (schemaVersion(db) != version) {
            version = schemaVersion(db);
            continue;
        }
        step.run(db);
        storeVersion(db, version + 1);
        tx.commit();
        ++version;
    }
    return version;
}

void makeNewestSchema(clsCurrentDb& db)
{
    for (const UpgradeStep& step : steps())
        step.run(db);
    storeVersion(db, newestSchemaVersion());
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
