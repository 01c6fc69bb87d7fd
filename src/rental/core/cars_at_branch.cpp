#include "rental/core/cars_at_branch.h"

#include "data/session.h"

namespace rental {

QSet<QString> platesAtBranch(clsCurrentDb& db, qint64 branch, const QDateTime& when)
{
    const RecordSet rs = db.OpenRecordset(
        QStringLiteral(
            "select v.\"车牌号码\" from \"车辆信息\" v left join \"车辆网点\" n on n.\"车辆ID\"=v.\"ID\" where "
            "(case when exists (select 1 from \"调车记录\" t where t.\"车辆ID\"=v.\"ID\" and t.\"调车状态\"=?) "
            "then (select t.\"调入网点ID\" from \"调车记录\" t where t.\"车辆ID\"=v.\"ID\" and t.\"调车状态\"=? and "
            "t.\"到达时间\"<=? limit 1) "
            "when exists (select 1 from \"汽车租赁信息\" k join \"合同条款\" tt on tt.\"合同ID\"=k.\"ID\" where "
            "k.\"车牌ID\"=v.\"车牌号码\" and k.\"合同状态\"=? and tt.\"还车网点ID\" is not null) "
            "then (select tt.\"还车网点ID\" from \"汽车租赁信息\" k join \"合同条款\" tt on tt.\"合同ID\"=k.\"ID\" "
            "where k.\"车牌ID\"=v.\"车牌号码\" and k.\"合同状态\"=? limit 1) "
            "else n.\"当前网点ID\" end)=?"),
        {QStringLiteral("在途"), QStringLiteral("在途"), when, QStringLiteral("出租"), QStringLiteral("出租"), branch});
    QSet<QString> plates;
    for (int r = 0; r < rs.RecordCount(); ++r)
        plates.insert(rs.text(r, 0).trimmed());
    return plates;
}

} // namespace rental
