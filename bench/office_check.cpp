#include "office_check.h"

#include "bench_database.h"

#include "common/utilities.h"
#include "data/schema_names.h"
#include "data/session.h"

namespace {

qint64 count(clsCurrentDb& db, const QString& sql, const QVariantList& params = {})
{
    return static_cast<qint64>(db.OpenRecordset(sql, params).number(0, 0));
}

} // namespace

QStringList impossibleContracts(clsCurrentDb& db)
{
    const bool server = db.engine() == EngineKind::Postgres;
    // Until when each contract holds its car; the previous contract of the same car must have let
    // it go by the next one's start.
    const QString held =
        QStringLiteral(
            "case when \"合同状态\" = ? then %1 else %2(\"还车时间\", coalesce(\"归还日期\", \"还车时间\")) end")
            .arg(server ? QStringLiteral("'infinity'::timestamp") : QStringLiteral("'9999-12-31 23:59:59'"),
                 server ? QStringLiteral("greatest") : QStringLiteral("max"));
    const QString overlapping =
        QStringLiteral("select count(*) from (select \"租车时间\" as s, lag(%1) over (partition by \"车牌ID\" order by "
                       "\"租车时间\", \"ID\") as previous from \"汽车租赁信息\") q where q.previous > q.s")
            .arg(held);
    QStringList found;
    const auto add = [&](const char* what, qint64 n) {
        if (n > 0)
            found << QStringLiteral("%1: %2").arg(QString::fromUtf8(what)).arg(n);
    };
    add("合同开始时车辆还在上一份合同中", count(db, overlapping, {status::contractOpen}));
    add("还车时间不晚于租车时间",
        count(db, QStringLiteral("select count(*) from \"汽车租赁信息\" where \"还车时间\" <= \"租车时间\"")));
    add("归还日期不晚于租车时间",
        count(db, QStringLiteral("select count(*) from \"汽车租赁信息\" where \"归还日期\" <= \"租车时间\"")));
    add("归还日期或租车时间晚于营业所的此刻",
        count(db, QStringLiteral("select count(*) from \"汽车租赁信息\" where \"归还日期\" > ? or \"租车时间\" > ?"),
              {benchNow(), benchNow()}));
    return found;
}
