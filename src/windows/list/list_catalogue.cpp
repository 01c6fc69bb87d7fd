#include "windows/list/list_catalogue.h"

#include "common/utilities.h"
#include "data/schema_names.h"
#include "data/session.h"
#include "windows/list/list_branch_queries.h"

namespace {

const FilterLineLayout kStandardLayout{
    {240, 210, 720, 195}, {1200, 90, 1575, 315}, {3000, 120, 3255, 285}, {6600, 45, 990, 360},
    {7800, 45, 990, 360}, {9000, 45, 990, 360},  {10200, 45, 990, 360},
};

// The return list moves its filter line up and right, so its grid starts higher. Its buttons
// stand closer together, so that "关闭(&C)" ends inside the window's width.
const FilterLineLayout kReturnLayout{
    {960, 165, 720, 195}, {1920, 45, 1575, 315}, {3720, 75, 3255, 285}, {7080, 0, 990, 360},
    {8160, 0, 990, 360},  {9240, 0, 990, 360},   {10320, 0, 990, 360},
};

const FilterLineLayout kFindLayout{
    {120, 165, 720, 195}, {1080, 45, 1575, 315}, {2880, 75, 3255, 285}, {6480, 0, 990, 360},
    {7680, 0, 990, 360},  {8880, 0, 990, 360},   {10080, 0, 990, 360},
};

QString selectAll(const char* table)
{
    return QStringLiteral("select * from \"%1\"").arg(QString::fromUtf8(table));
}

// The contract lists name their columns; only contracts still out are listed.
QString openContracts(bool withDeposit)
{
    return QStringLiteral("select \"ID\",\"合同编号\",\"车牌ID\",\"客户ID\",\"租赁模式\",\"租车时间\",\"还车时间\","
                          "\"证件是否齐全\",\"租车费用\",%1\"合同状态\" from \"汽车租赁信息\" where \"合同状态\"=?")
        .arg(withDeposit ? QStringLiteral("\"实收押金费用\",") : QString());
}

ListWindowEntry tableList(const char* name, const char* caption, const char* table, const char* editor)
{
    ListWindowEntry s;
    s.name = QString::fromUtf8(name);
    s.caption = QString::fromUtf8(caption);
    s.sql = selectAll(table);
    s.editor = QString::fromUtf8(editor);
    s.layout = kStandardLayout;
    return s;
}

std::vector<ListWindowEntry> buildCatalogue()
{
    std::vector<ListWindowEntry> all;
    all.push_back(tableList("frm汽车Manage", "车辆信息管理", "车辆信息", "frm汽车Edit"));
    // A password is stored as its hash, which is for no one's eyes: the list (and what it
    // prints) only says whether one is set.
    ListWindowEntry administrators = tableList("frm管理员Manage", "管理员信息管理", "管理员信息", "frm管理员Edit");
    administrators.sql = QStringLiteral("select \"ID\",\"名称\",case when \"密码\" is null or \"密码\"='' then '' "
                                        "else '(已设置)' end as \"密码\" from \"管理员信息\"");
    all.push_back(administrators);
    all.push_back(tableList("frm会员类型Manage", "会员类型信息管理", "会员类型信息", "frm会员类型Edit"));
    all.push_back(tableList("frm客户信息Manage", "客户信息管理", "客户信息", "frm客户信息Edit"));

    ListWindowEntry rental = tableList("frm租车Manage", "租车信息管理", "汽车租赁信息", "frm租车Edit");
    rental.sql = openContracts(true);
    rental.params = {status::contractOpen};
    all.push_back(rental);

    ListWindowEntry back = tableList("frm还车Manage", "还车信息管理", "汽车租赁信息", "frm还车");
    back.sql = openContracts(false);
    back.params = {status::contractOpen};
    back.columnListOnly = true;
    back.layout = kReturnLayout;
    all.push_back(back);

    // Due back today or late, then the licences and papers ending within 30 days; a
    // double-click on a contract settles the return. The rental windows give it its rows.
    ListWindowEntry due = tableList("frm到期提醒Manage", "到期提醒", "汽车租赁信息", "frm还车");
    due.sql.clear();
    all.push_back(due);

    // Bookings, the latest pickup first.
    ListWindowEntry bookings = tableList("frm预约信息Manage", "预约信息管理", "预约信息", "frm预约信息Edit");
    bookings.sql += QStringLiteral(" order by \"取车时间\" desc, \"ID\" desc");
    all.push_back(bookings);

    all.push_back(tableList("frm销售商信息Manage", "销售商信息管理", "销售商信息", "frm销售商信息Edit"));
    all.push_back(tableList("frm保险公司信息Manage", "保险公司信息管理", "保险公司信息", "frm保险公司信息Edit"));
    all.push_back(tableList("frm车库信息Manage", "车库信息管理", "车库信息", "frm车库信息Edit"));
    all.push_back(tableList("frm网点信息Manage", "网点信息管理", "网点信息", "frm网点信息Edit"));

    // Who did what, the newest first. Read only: a double-click opens nothing. A busy office
    // writes millions of rows over the years: the window holds the newest of them, says so,
    // and reads further back a page at a time.
    ListWindowEntry log = tableList("frm操作日志Manage", "操作日志", "操作日志", "");
    log.caption = QStringLiteral("操作日志 (最新 %1 条)").arg(kActionLogWindowRows);
    log.sql += QStringLiteral(" order by \"ID\" desc limit %1").arg(kActionLogWindowRows);
    log.olderSql = selectAll("操作日志") +
                   QStringLiteral(" where \"ID\" < ? order by \"ID\" desc limit %1").arg(kActionLogWindowRows);
    log.olderCaption = QStringLiteral("操作日志 (较早的记录 ID %1 至 %2)");
    log.gridCaption = false;
    all.push_back(log);

    ListWindowEntry find;
    find.name = QStringLiteral("frmFind");
    find.caption = QStringLiteral("信息查询");
    find.sql = selectAll("vFind");
    find.columnListOnly = true;
    find.gridCaption = false;
    find.layout = kFindLayout;
    all.push_back(find);
    addBranchQueries(all);
    return all;
}

std::vector<ListWindowEntry>& catalogue()
{
    static std::vector<ListWindowEntry> all = buildCatalogue();
    return all;
}

ListWindowEntry* entryNamed(const QString& name)
{
    for (ListWindowEntry& s : catalogue()) {
        if (s.name == name)
            return &s;
    }
    Q_ASSERT_X(false, "list catalogue", "no list window has that name");
    return nullptr;
}

} // namespace

const std::vector<ListWindowEntry>& listWindowCatalogue()
{
    return catalogue();
}

void setListWindowLoad(const QString& name, std::function<RecordSet(clsCurrentDb&, const QDateTime&)> load,
                       std::function<std::optional<RecordSet>()> readAlready)
{
    if (ListWindowEntry* s = entryNamed(name)) {
        s->load = std::move(load);
        s->readAlready = std::move(readAlready);
    }
}

void setListWindowBranchLoad(const QString& name,
                             std::function<RecordSet(clsCurrentDb&, const QDateTime&, std::optional<qint64>)> load)
{
    if (ListWindowEntry* s = entryNamed(name))
        s->branchLoad = std::move(load);
}

void setListWindowMarks(const QString& name,
                        std::function<QHash<qint64, QString>(clsCurrentDb&, const QDateTime&)> marks)
{
    if (ListWindowEntry* s = entryNamed(name))
        s->marks = std::move(marks);
}

const ListWindowEntry* findListWindowEntry(const QString& name)
{
    for (const ListWindowEntry& s : listWindowCatalogue()) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}
