#include "data/reservation_table.h"

#include "data/session.h"

namespace {

// The last word on two bookings of one car, also when two statements race.
const QString kExclusion = QStringLiteral(
    "ALTER TABLE \"预约信息\" ADD CONSTRAINT \"ex预约信息_不重叠\" EXCLUDE USING gist (\"车牌ID\" WITH =, "
    "tsrange(\"取车时间\", \"还车时间\") WITH &&) WHERE (\"预约状态\" = '预约')");

} // namespace

QString reservationExclusionStatement()
{
    return kExclusion;
}

QString databaseNowSql(EngineKind engine)
{
    return engine == EngineKind::Sqlite ? QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')")
                                        : QStringLiteral("LOCALTIMESTAMP(0)");
}

void addReservationExclusion(clsCurrentDb& db)
{
    if (db.engine() != EngineKind::Postgres)
        return;
    const RecordSet present =
        db.OpenRecordset(QStringLiteral("select count(*) from pg_constraint where conname = ? and connamespace = "
                                        "current_schema()::regnamespace"),
                         {QStringLiteral("ex预约信息_不重叠")});
    if (present.number(0, 0) > 0)
        return;
    // A role that may not make the extension still gets every rule but the constraint; the
    // failed attempt is undone on its own, the transaction goes on.
    db.executeScript(QStringLiteral("DO $do$ BEGIN CREATE EXTENSION IF NOT EXISTS btree_gist; EXCEPTION WHEN OTHERS "
                                    "THEN NULL; END $do$"));
    const RecordSet extension =
        db.OpenRecordset(QStringLiteral("select count(*) from pg_extension where extname = 'btree_gist'"));
    if (extension.number(0, 0) > 0)
        db.executeScript(kExclusion);
}
