#include "branch_lists.h"

#include "common/utilities.h"
#include "data/branch_table.h"
#include "data/schema_names.h"
#include "data/settings.h"
#include "data/workstation_branch.h"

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
    // The due list's rows are worked out by the rental rules: its floor is the contracts due
    // back at the branch, read bare.
    if (e.branchLoad)
        return dueQuery(branch);
    if (e.branchSql.isEmpty())
        return std::nullopt;
    // Every parameter after the list's own takes the branch.
    BranchQuery q{e.branchSql, e.params};
    bool quoted = false;
    int marks = 0;
    for (const QChar c : e.branchSql) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char('?') && !quoted)
            ++marks;
    }
    while (q.params.size() < marks)
        q.params << branch;
    return q;
}

void workAtBranch(qint64 branch, const QString& name, const QString& folder)
{
    // The workstation's own settings, kept apart from those beside the program.
    setAppPathForTests(folder);
    WriteIni(branches::setting, name);
    setWorkstationBranch(WorkstationBranch{branch, name, true});
    setWorkstationBranchName(name);
}
