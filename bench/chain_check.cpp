#include "chain_check.h"

#include "common/utilities.h"
#include "data/schema_names.h"
#include "data/session.h"

namespace {

// Every move of every car: a contract (from its pick-up to where it came back, or nowhere while
// it is out) and a transfer not called off (nowhere while 在途); with until when it held the car.
QString moves(bool server)
{
    const QString never = server ? QStringLiteral("'infinity'::timestamp") : QStringLiteral("'9999-12-31 23:59:59'");
    return QStringLiteral("with ev as ("
                          "select v.\"ID\" as car, r.\"租车时间\" as t, 0 as kind, k.\"取车网点ID\" as src, "
                          "case when r.\"合同状态\" = ? then k.\"取车网点ID\" else k.\"实际还车网点ID\" end as dst, "
                          "case when r.\"合同状态\" = ? then %1 else r.\"归还日期\" end as fin "
                          "from \"汽车租赁信息\" r join \"合同条款\" k on k.\"合同ID\" = r.\"ID\" "
                          "join \"车辆信息\" v on v.\"车牌号码\" = r.\"车牌ID\" "
                          "union all select \"车辆ID\", \"出发时间\", 1, \"调出网点ID\", "
                          "case when \"调车状态\" = ? then \"调出网点ID\" else \"调入网点ID\" end, "
                          "case when \"调车状态\" = ? then %1 else \"到达时间\" end "
                          "from \"调车记录\" where \"调车状态\" <> ?), "
                          "q as (select car, t, src, dst, fin, "
                          "lag(dst) over (partition by car order by t, kind) as pdst, "
                          "lag(fin) over (partition by car order by t, kind) as pfin, "
                          "row_number() over (partition by car order by t desc, kind desc) as latest from ev) ")
        .arg(never);
}

QVariantList moveParams()
{
    return {status::contractOpen, status::contractOpen, QStringLiteral("在途"), QStringLiteral("在途"),
            QStringLiteral("已取消")};
}

} // namespace

QStringList impossibleChain(clsCurrentDb& db)
{
    const bool server = db.engine() == EngineKind::Postgres;
    const RecordSet rs = db.OpenRecordset(
        moves(server) + QStringLiteral("select "
                                       "sum(case when pdst is not null and src <> pdst then 1 else 0 end), "
                                       "sum(case when pfin > t then 1 else 0 end), "
                                       "(select count(*) from q join \"车辆网点\" b on b.\"车辆ID\" = q.car "
                                       "where q.latest = 1 and b.\"当前网点ID\" <> q.dst) from q"),
        moveParams());
    QStringList found;
    const auto add = [&](const char* what, int column) {
        const qint64 n = rs.RecordCount() > 0 ? static_cast<qint64>(rs.number(0, column)) : 0;
        if (n > 0)
            found << QStringLiteral("%1: %2").arg(QString::fromUtf8(what)).arg(n);
    };
    add("租车或调车的出发网点不是车辆此前所在的网点", 0);
    add("租车或调车开始时车辆还在上一次租车或调车中", 1);
    add("车辆网点的当前网点不是最后一次租车、还车或调车留下的网点", 2);
    const RecordSet cars =
        db.OpenRecordset(QStringLiteral("select count(*) from \"车辆信息\" v where not exists (select 1 from "
                                        "\"车辆网点\" b where b.\"车辆ID\" = v.\"ID\")"));
    if (cars.number(0, 0) > 0)
        found << QStringLiteral("没有车辆网点的车辆: %1").arg(static_cast<qint64>(cars.number(0, 0)));
    return found;
}
