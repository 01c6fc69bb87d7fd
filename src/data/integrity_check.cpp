#include "data/integrity_check.h"

#include "data/schema.h"
#include "data/session.h"

namespace {

struct Probe
{
    const char* what; // the line's text, %1.. the query's columns
    QString sql;
};

QList<Probe> probes()
{
    const QString open = QStringLiteral("r.\"合同状态\" = '出租'");
    const QString customer = customerTextOf(QStringLiteral("c"));
    return {
        {"合同 %1 (ID %2, 出租): 车辆 \"%3\" 不存在",
         QStringLiteral("select r.\"合同编号\", r.\"ID\", r.\"车牌ID\" from \"汽车租赁信息\" r where %1 and not exists "
                        "(select 1 from \"车辆信息\" v where v.\"车牌号码\" = r.\"车牌ID\") order by r.\"ID\"")
             .arg(open)},
        {"合同 %1 (ID %2, 出租): 客户 \"%3\" 不存在",
         QStringLiteral("select r.\"合同编号\", r.\"ID\", r.\"客户ID\" from \"汽车租赁信息\" r where %1 and not exists "
                        "(select 1 from \"客户信息\" c where %2 = r.\"客户ID\") order by r.\"ID\"")
             .arg(open, customer)},
        {"合同 %1 (ID %2, 出租): 租赁模式 \"%3\" 不存在",
         QStringLiteral(
             "select r.\"合同编号\", r.\"ID\", r.\"租赁模式\" from \"汽车租赁信息\" r where %1 and not exists "
             "(select 1 from \"租赁模式\" m where m.\"租赁模式\" = r.\"租赁模式\") order by r.\"ID\"")
             .arg(open)},
        {"合同 %1 (ID %2, 出租): 车辆 \"%3\" 的状态是 \"%4\", 不是使用中",
         QStringLiteral("select r.\"合同编号\", r.\"ID\", r.\"车牌ID\", v.\"汽车状态\" from \"汽车租赁信息\" r join "
                        "\"车辆信息\" v on v.\"车牌号码\" = r.\"车牌ID\" where %1 and coalesce(v.\"汽车状态\", '') <> "
                        "'使用中' order by r.\"ID\"")
             .arg(open)},
        {"车辆 \"%1\" 有 %2 份未还车的合同",
         QStringLiteral("select r.\"车牌ID\", count(*) from \"汽车租赁信息\" r where %1 group by r.\"车牌ID\" "
                        "having count(*) > 1 order by r.\"车牌ID\"")
             .arg(open)},
        {"车辆 \"%1\" (ID %2) 是使用中, 却没有未还车的合同",
         QStringLiteral("select v.\"车牌号码\", v.\"ID\" from \"车辆信息\" v where v.\"汽车状态\" = '使用中' and not "
                        "exists (select 1 from \"汽车租赁信息\" r where %1 and r.\"车牌ID\" = v.\"车牌号码\") "
                        "order by v.\"ID\"")
             .arg(open)},
        {"车库 \"%1\" (ID %2) 停着车牌 \"%3\", 却没有这辆车",
         QStringLiteral(
             "select g.\"车库名称\", g.\"ID\", g.\"车牌号\" from \"车库信息\" g where coalesce(g.\"车牌号\", "
             "'') <> '' and not exists (select 1 from \"车辆信息\" v where v.\"车牌号码\" = g.\"车牌号\") "
             "order by g.\"ID\"")},
    };
}

} // namespace

QStringList findBrokenRecords(clsCurrentDb& db)
{
    QStringList lines;
    for (const Probe& probe : probes()) {
        const RecordSet rs = db.OpenRecordset(probe.sql);
        for (int row = 0; row < rs.RecordCount(); ++row) {
            // One pass over all placeholders, so that a stored "%1" stays as it is.
            const QString what = QString::fromUtf8(probe.what);
            const auto t = [&](int c) { return rs.text(row, c); };
            switch (rs.fieldCount()) {
            case 2:
                lines << what.arg(t(0), t(1));
                break;
            case 3:
                lines << what.arg(t(0), t(1), t(2));
                break;
            default:
                lines << what.arg(t(0), t(1), t(2), t(3));
                break;
            }
        }
    }
    return lines;
}
