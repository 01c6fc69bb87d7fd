#include "data/schema_indexes.h"

#include "data/schema_tables.h"

namespace schemadesc {

namespace {

// %c is the customer text over the row's own columns.
const Index kIndexes[] = {
    // Lookups by plate use the plain index: a partial one serves only what implies its rows.
    {"ix车辆信息_车牌号码", "车辆信息", "车牌号码"},
    // An empty plate names no vehicle, as the vehicle editor counts it.
    {"ux车辆信息_车牌号码", "车辆信息", "车牌号码", true, "%r\"车牌号码\" <> ''"},
    {"ix车辆信息_汽车状态", "车辆信息", "汽车状态"},
    // One vehicle per garage place.
    {"ux车辆信息_车位", "车辆信息", "车位", true, "%r\"车位\" <> ''", false},
    // A garage place's rename and delete look its vehicle up (the unique index covers only the
    // vehicles that name a place, which those lookups cannot tell).
    {"ix车辆信息_车位", "车辆信息", "车位"},
    {"ix车辆信息_保险", "车辆信息", "保险"},
    {"ix车辆信息_销售商", "车辆信息", "销售商"},
    {"ix汽车租赁信息_合同状态", "汽车租赁信息", "合同状态"},
    // A car's contracts by the time they went out: lookups by plate, and the one contract that
    // can overlap a period (the last that went out before it ends).
    {"ix汽车租赁信息_车牌ID_租车时间", "汽车租赁信息", R"("车牌ID", "租车时间")"},
    {"ix汽车租赁信息_客户ID", "汽车租赁信息", "客户ID"},
    {"ux汽车租赁信息_合同编号", "汽车租赁信息", "合同编号", true},
    // The last word on one open contract per vehicle, also when two statements race.
    {"ux汽车租赁信息_出租车辆", "汽车租赁信息", "车牌ID", true, "%r\"合同状态\" = '出租'", false},
    {"ix车库信息_车牌号", "车库信息", "车牌号"},
    // One place per vehicle.
    {"ux车库信息_车牌号", "车库信息", "车牌号", true, "%r\"车牌号\" <> ''"},
    {"ix车库信息_车库名称", "车库信息", "车库名称"},
    {"ux车库信息_车库名称", "车库信息", "车库名称", true, "%r\"车库名称\" <> ''"},
    {"ix管理员信息_名称", "管理员信息", "名称"},
    {"ix会员类型信息_名称", "会员类型信息", "会员类型名称"},
    {"ix客户信息_客户信息", "客户信息", "(%c)"},
    {"ix客户信息_会员类型", "客户信息", "会员类型"},
    {"ix保险公司信息_保险公司", "保险公司信息", "保险公司"},
    {"ix销售商信息_销售商", "销售商信息", "销售商"},
    // The owner's reports read contracts by the time they went out, the log by the record it
    // names (who rented out or settled a contract); the reports' reads by the time a contract
    // came back use the booking sheet's index below, which starts with that time.
    {"ix汽车租赁信息_租车时间", "汽车租赁信息", "租车时间"},
    {"ix操作日志_记录ID", "操作日志", "记录ID"},
    // The booking sheet and the booking rules read the bookings and contracts of a car and a
    // period; returned contracts by their return, with the start, so the index alone finds the
    // ones overlapping a period.
    {"ux预约信息_预约编号", "预约信息", "预约编号", true},
    {"ix预约信息_车牌ID_取车时间", "预约信息", R"("车牌ID", "取车时间")"},
    {"ix预约信息_还车时间", "预约信息", "还车时间"},
    {"ix预约信息_客户ID", "预约信息", "客户ID"},
    {"ix汽车租赁信息_归还日期_租车时间", "汽车租赁信息", R"("归还日期", "租车时间")"},
    // The day's cash reads settlements by the moment they were made, advances by the moment
    // they were taken and decided and a pickup's advance by its contract; utilisation reads the
    // vehicles' own log rows.
    {"ix合同条款_结算时间", "合同条款", "结算时间"},
    {"ix预约信息_预约时间", "预约信息", "预约时间"},
    {"ix预约信息_定金处理时间", "预约信息", "定金处理时间"},
    {"ix预约信息_合同ID", "预约信息", "合同ID"},
    {"ix操作日志_表名_记录ID", "操作日志", R"("表名", "记录ID")"},
    // The chain: one name per branch, one fee per pair, one transfer under way per car; a
    // branch's cars, its contracts by where they went out, its bookings by where they start.
    {"ux网点信息_网点名称", "网点信息", "网点名称", true},
    {"ux异地还车费_网点", "异地还车费", R"("取车网点ID", "还车网点ID")", true},
    {"ux调车记录_在途", "调车记录", "车辆ID", true, "%r\"调车状态\" = '在途'", false},
    {"ix调车记录_车辆ID", "调车记录", "车辆ID"},
    {"ix车辆网点_当前网点ID", "车辆网点", "当前网点ID"},
    {"ix合同条款_取车网点ID", "合同条款", "取车网点ID"},
    {"ix预约信息_取车网点ID", "预约信息", "取车网点ID"},
};

// Indexes an older version had and this one has not; upgrade drops them. Each index of the
// contracts costs a customer's or a vehicle's rename one entry for each of its contracts.
const std::vector<Index> kRetiredIndexes = {
    {"ix汽车租赁信息_归还日期", "汽车租赁信息", "归还日期"},
    {"ix汽车租赁信息_车牌ID", "汽车租赁信息", "车牌ID"},
};

} // namespace

std::span<const Index> indexes()
{
    return kIndexes;
}

std::span<const Index> retiredIndexes()
{
    return kRetiredIndexes;
}

QString rowsOf(const Index& index, const QString& row)
{
    return QString::fromUtf8(index.where).replace(QLatin1String("%r"), row);
}

SchemaObject indexObject(const Index& index)
{
    SchemaObject o;
    o.type = SchemaObjectType::Index;
    o.name = QString::fromUtf8(index.name);
    o.table = QString::fromUtf8(index.table);
    o.unique = index.unique;
    o.partial = index.where != nullptr;
    QString columns = QString::fromUtf8(index.columns);
    if (columns.contains(QLatin1String("%c"))) {
        QString customer = QString::fromUtf8(kCustomerText);
        customer.replace(QLatin1String("c."), QString());
        columns.replace(QLatin1String("%c"), customer);
    } else if (!columns.startsWith(QLatin1Char('(')) && !columns.contains(QLatin1Char('"'))) {
        columns = sqlName(columns);
    }
    o.create =
        QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
            .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), sqlName(o.name), sqlName(o.table), columns);
    if (index.where)
        o.create += QStringLiteral(" WHERE ") + rowsOf(index, QString());
    return o;
}

} // namespace schemadesc
