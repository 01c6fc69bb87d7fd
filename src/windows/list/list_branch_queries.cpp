#include "windows/list/list_branch_queries.h"

namespace {

// The branch a row names, as the column every all-branch list shows.
const QString kBranchName = QStringLiteral("\"网点\"");

// The open contract lists' columns, read from c.
QString contractColumns(bool withDeposit)
{
    return QStringLiteral("c.\"ID\",c.\"合同编号\",c.\"车牌ID\",c.\"客户ID\",c.\"租赁模式\",c.\"租车时间\","
                          "c.\"还车时间\",c.\"证件是否齐全\",c.\"租车费用\",%1c.\"合同状态\"")
        .arg(withDeposit ? QStringLiteral("c.\"实收押金费用\",") : QString());
}

// A contract's branches are in its terms: picked up at, to be returned at.
const QString kContractBranches =
    QStringLiteral(" from \"汽车租赁信息\" c join \"合同条款\" t on t.\"合同ID\"=c.\"ID\"");
const QString kContractBranchNames =
    QStringLiteral(" from \"汽车租赁信息\" c left join \"合同条款\" t on t.\"合同ID\"=c.\"ID\" "
                   "left join \"网点信息\" bp on bp.\"ID\"=t.\"取车网点ID\" "
                   "left join \"网点信息\" br on br.\"ID\"=t.\"还车网点ID\"");
const QString kContractBranchColumns =
    QStringLiteral(",bp.\"网点名称\" as \"取车网点\",br.\"网点名称\" as \"还车网点\"");

ListWindowEntry* named(std::vector<ListWindowEntry>& all, const QString& name)
{
    for (ListWindowEntry& e : all) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

} // namespace

void addBranchQueries(std::vector<ListWindowEntry>& all)
{
    // The cars moved between branches, the latest first: at a branch, those leaving or coming.
    if (ListWindowEntry* branches = named(all, QStringLiteral("frm网点信息Manage"))) {
        ListWindowEntry transfers = *branches;
        transfers.name = QStringLiteral("frm调车记录Manage");
        transfers.caption = QStringLiteral("调车记录管理");
        // Read only here: its buttons act on a transfer, a double-click opens nothing.
        transfers.editor.clear();
        transfers.gridCaption = false;
        const QString select = QStringLiteral(
            "select r.\"ID\",v.\"车牌号码\",v.\"车辆名称\",o.\"网点名称\" as \"调出网点\",i.\"网点名称\" as "
            "\"调入网点\","
            "r.\"出发时间\",r.\"到达时间\",r.\"调车状态\",r.\"经办人\" from \"调车记录\" r "
            "left join \"车辆信息\" v on v.\"ID\"=r.\"车辆ID\" left join \"网点信息\" o on o.\"ID\"=r.\"调出网点ID\" "
            "left join \"网点信息\" i on i.\"ID\"=r.\"调入网点ID\"");
        const QString order = QStringLiteral(" order by r.\"ID\" desc");
        transfers.sql = select + order;
        transfers.branchSql = select + QStringLiteral(" where r.\"调出网点ID\"=? or r.\"调入网点ID\"=?") + order;
        transfers.allBranchesSql = transfers.sql;
        all.push_back(transfers);
    }
    // The cars that stand at the branch now (or are out on a contract made there).
    if (ListWindowEntry* cars = named(all, QStringLiteral("frm汽车Manage"))) {
        cars->branchSql = QStringLiteral("select v.* from \"车辆信息\" v join \"车辆网点\" n on n.\"车辆ID\"=v.\"ID\" "
                                         "where n.\"当前网点ID\"=?");
        cars->allBranchesSql = QStringLiteral("select v.*,b.\"网点名称\" as %1 from \"车辆信息\" v "
                                              "left join \"车辆网点\" n on n.\"车辆ID\"=v.\"ID\" "
                                              "left join \"网点信息\" b on b.\"ID\"=n.\"当前网点ID\"")
                                   .arg(kBranchName);
    }
    // The contracts picked up here.
    if (ListWindowEntry* rental = named(all, QStringLiteral("frm租车Manage"))) {
        rental->branchSql = QStringLiteral("select ") + contractColumns(true) + kContractBranches +
                            QStringLiteral(" where c.\"合同状态\"=? and t.\"取车网点ID\"=?");
        rental->allBranchesSql = QStringLiteral("select ") + contractColumns(true) + kContractBranchColumns +
                                 kContractBranchNames + QStringLiteral(" where c.\"合同状态\"=?");
    }
    // The cars to come back here: agreed to, or picked up here. A car brought back elsewhere
    // is found under 全部网点.
    if (ListWindowEntry* back = named(all, QStringLiteral("frm还车Manage"))) {
        back->branchSql = QStringLiteral("select ") + contractColumns(false) + kContractBranchColumns +
                          kContractBranchNames +
                          QStringLiteral(" where c.\"合同状态\"=? and (t.\"还车网点ID\"=? or t.\"取车网点ID\"=?)");
        back->allBranchesSql = QStringLiteral("select ") + contractColumns(false) + kContractBranchColumns +
                               kContractBranchNames + QStringLiteral(" where c.\"合同状态\"=?");
    }
    // The bookings to be picked up here.
    if (ListWindowEntry* bookings = named(all, QStringLiteral("frm预约信息Manage"))) {
        const QString order = QStringLiteral(" order by p.\"取车时间\" desc, p.\"ID\" desc");
        bookings->branchSql = QStringLiteral("select p.* from \"预约信息\" p where p.\"取车网点ID\"=?") + order;
        bookings->allBranchesSql = QStringLiteral("select p.*,b.\"网点名称\" as %1 from \"预约信息\" p "
                                                  "left join \"网点信息\" b on b.\"ID\"=p.\"取车网点ID\"")
                                       .arg(kBranchName) +
                                   order;
    }
    // Every contract made here.
    if (ListWindowEntry* find = named(all, QStringLiteral("frmFind"))) {
        find->branchSql = QStringLiteral("select f.* from \"vFind\" f join \"合同条款\" t on t.\"合同ID\"=f.\"ID\" "
                                         "where t.\"取车网点ID\"=?");
        find->allBranchesSql = QStringLiteral("select f.*,b.\"网点名称\" as %1 from \"vFind\" f "
                                              "left join \"合同条款\" t on t.\"合同ID\"=f.\"ID\" "
                                              "left join \"网点信息\" b on b.\"ID\"=t.\"取车网点ID\"")
                                   .arg(kBranchName);
    }
}
