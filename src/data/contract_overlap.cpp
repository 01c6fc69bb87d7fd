#include "data/contract_overlap.h"

#include "data/schema.h"
#include "data/session.h"

namespace overlap {

QString periodEnd(const QString& r)
{
    return QStringLiteral("CASE WHEN %1\"合同状态\" = '出租' THEN NULL ELSE COALESCE(%1\"归还日期\", %1\"租车时间\") "
                          "END")
        .arg(r);
}

QString hasPeriod(const QString& r)
{
    return QStringLiteral(
               "%1\"租车时间\" IS NOT NULL AND %1\"合同状态\" IN ('出租', '归还') AND COALESCE(%1\"车牌ID\", '') "
               "<> ''")
        .arg(r);
}

QString lastBeforeEnd(const QString& plate, const QString& id, const QString& end)
{
    // The state is tested in a form no index serves: without the planner's statistics (a table
    // filled in one transaction) the server would otherwise add the state's index, which holds
    // every contract, to each row's lookup by plate.
    QString period = hasPeriod(QStringLiteral("k."));
    period.replace(QStringLiteral("k.\"合同状态\" IN"), QStringLiteral("COALESCE(k.\"合同状态\", '') IN"));
    return QStringLiteral("SELECT k.\"合同编号\", k.\"租车时间\", %1 AS e FROM \"汽车租赁信息\" k WHERE k.\"车牌ID\" = "
                          "%4 AND k.\"ID\" IS DISTINCT FROM %5 AND %2 AND (%3 IS NULL OR k.\"租车时间\" < %3) ORDER BY "
                          "k.\"租车时间\" DESC LIMIT 1")
        .arg(periodEnd(QStringLiteral("k.")), period, end, plate, id);
}

QString lastBeforeEnd()
{
    return lastBeforeEnd(QStringLiteral("NEW.\"车牌ID\""), QStringLiteral("NEW.\"ID\""),
                         periodEnd(QStringLiteral("NEW.")));
}

QString storedOverlapsQuery()
{
    // Two contracts of a car overlap only if one of them overlaps the next one out after it.
    return QStringLiteral(
               "select x.\"合同编号\", x.\"ID\", x.\"车牌ID\", CAST(x.\"租车时间\" AS VARCHAR), COALESCE(CAST(x.e AS "
               "VARCHAR), '未还'), x.n_number, x.n_id, CAST(x.n_start AS VARCHAR), COALESCE(CAST(x.n_end AS VARCHAR), "
               "'未还') from (select r.\"合同编号\", r.\"ID\", r.\"车牌ID\", r.\"租车时间\", %1 as e, "
               "lead(r.\"合同编号\") "
               "over w as n_number, lead(r.\"ID\") over w as n_id, lead(r.\"租车时间\") over w as n_start, lead(%1) "
               "over w as n_end from \"汽车租赁信息\" r where %2 window w as (partition by r.\"车牌ID\" order by "
               "r.\"租车时间\", r.\"ID\")) x where x.n_id is not null and (x.e is null or x.n_start < x.e) order by "
               "x.\"车牌ID\", x.\"租车时间\", x.\"ID\"")
        .arg(periodEnd(QStringLiteral("r.")), hasPeriod(QStringLiteral("r.")));
}

} // namespace overlap

QString contractExclusionStatement()
{
    return QStringLiteral("ALTER TABLE \"汽车租赁信息\" ADD CONSTRAINT %1 EXCLUDE USING gist (\"车牌ID\" WITH =, "
                          "tsrange(\"租车时间\", %2) WITH &&) WHERE (%3 AND (\"合同状态\" = '出租' OR "
                          "COALESCE(\"归还日期\", \"租车时间\") >= \"租车时间\"))")
        .arg(sqlName(overlap::constraintName), overlap::periodEnd(QString()), overlap::hasPeriod(QString()));
}

void addContractExclusion(clsCurrentDb& db)
{
    if (db.engine() != EngineKind::Postgres)
        return;
    const RecordSet present =
        db.OpenRecordset(QStringLiteral("select count(*) from pg_constraint where conname = ? and connamespace = "
                                        "current_schema()::regnamespace"),
                         {overlap::constraintName});
    const RecordSet extension =
        db.OpenRecordset(QStringLiteral("select count(*) from pg_extension where extname = 'btree_gist'"));
    if (present.number(0, 0) > 0 || extension.number(0, 0) == 0)
        return;
    if (db.OpenRecordset(overlap::storedOverlapsQuery() + QStringLiteral(" limit 1")).RecordCount() > 0)
        return;
    db.executeScript(contractExclusionStatement());
}
