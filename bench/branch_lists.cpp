#include "branch_lists.h"

#include "common/utilities.h"
#include "data/schema_names.h"
#include "windows/list/list_window.h"
#include "windows/window_registry.h"

namespace {

// The open contract lists' columns, read from c; a contract's branches are in its terms t.
QString contractColumns(bool withDeposit)
{
    return QStringLiteral("c.\"ID\",c.\"合同编号\",c.\"车牌ID\",c.\"客户ID\",c.\"租赁模式\",c.\"租车时间\","
                          "c.\"还车时间\",c.\"证件是否齐全\",c.\"租车费用\",%1c.\"合同状态\"")
        .arg(withDeposit ? QStringLiteral("c.\"实收押金费用\",") : QString());
}

const QString kContractTerms = QStringLiteral(" from \"汽车租赁信息\" c join \"合同条款\" t on t.\"合同ID\"=c.\"ID\"");

} // namespace

BranchQuery dueQuery(qint64 branch)
{
    const QString columns =
        QStringLiteral("f.\"ID\",f.\"合同编号\",f.\"车牌号码\",f.\"车辆名称\",f.\"客户名称\",f.\"电话\",f.\"租车时间\","
                       "f.\"还车时间\"");
    const QString order = QStringLiteral(" order by f.\"还车时间\" desc, f.\"ID\" desc");
    const QVariantList params = {
        status::contractOpen,
        QDateTime(currentDateTime().date().addDays(1), QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))};
    if (branch <= 0)
        return {
            QStringLiteral("select %1 from \"vFind\" f where f.\"合同状态\"=? and f.\"还车时间\" < ?").arg(columns) +
                order,
            params};
    // The cars to come back here.
    return {QStringLiteral("select %1 from \"vFind\" f join \"合同条款\" t on t.\"合同ID\"=f.\"ID\" where "
                           "f.\"合同状态\"=? and f.\"还车时间\" < ? and t.\"还车网点ID\"=?")
                    .arg(columns) +
                order,
            params + QVariantList{branch}};
}

std::optional<BranchQuery> branchQuery(const ListWindowEntry& e, qint64 branch)
{
    if (e.name == QLatin1String("frm汽车Manage"))
        // The cars that stand at the branch now.
        return BranchQuery{QStringLiteral("select v.* from \"车辆信息\" v join \"车辆网点\" n on n.\"车辆ID\"=v.\"ID\" "
                                          "where n.\"当前网点ID\"=?"),
                           {branch}};
    if (e.name == QLatin1String("frm租车Manage"))
        // The contracts picked up here.
        return BranchQuery{QStringLiteral("select ") + contractColumns(true) + kContractTerms +
                               QStringLiteral(" where c.\"合同状态\"=? and t.\"取车网点ID\"=?"),
                           {status::contractOpen, branch}};
    if (e.name == QLatin1String("frm还车Manage"))
        // The cars to come back here: agreed to, or picked up here.
        return BranchQuery{QStringLiteral("select ") + contractColumns(false) + kContractTerms +
                               QStringLiteral(" where c.\"合同状态\"=? and (t.\"还车网点ID\"=? or t.\"取车网点ID\"=?)"),
                           {status::contractOpen, branch, branch}};
    if (e.name == QLatin1String("frm到期提醒Manage"))
        return dueQuery(branch);
    if (e.name == QLatin1String("frm预约信息Manage"))
        // The bookings to be picked up here.
        return BranchQuery{QStringLiteral("select p.* from \"预约信息\" p where p.\"取车网点ID\"=? order by "
                                          "p.\"取车时间\" desc, p.\"ID\" desc"),
                           {branch}};
    if (e.name == QLatin1String("frmFind"))
        // Every contract made here.
        return BranchQuery{QStringLiteral("select f.* from \"vFind\" f join \"合同条款\" t on t.\"合同ID\"=f.\"ID\" "
                                          "where t.\"取车网点ID\"=?"),
                           {branch}};
    return std::nullopt;
}

void openBranchLists(qint64 branch)
{
    for (const ListWindowEntry& e : listWindowCatalogue()) {
        const std::optional<BranchQuery> q = branchQuery(e, branch);
        if (!q)
            continue;
        ListWindowEntry own = e;
        own.sql = q->sql;
        own.params = q->params;
        // Read by its query, not by the office's whole due list (nor the rows read at sign-in).
        own.load = nullptr;
        own.readAlready = nullptr;
        registerChildWindow(e.name, [own] { return new ListWindow(own); });
    }
}
