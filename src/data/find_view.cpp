#include "data/find_view.h"

#include "data/schema.h"

namespace {

// The contract's own columns after the vehicle's and the customer's.
const char* kContractColumns = R"(r."租赁模式" AS "租赁模式", r."租车时间" AS "租车时间", r."还车时间" AS "还车时间", )"
                               R"(r."归还日期" AS "归还日期", r."证件是否齐全" AS "证件是否齐全", )"
                               R"(r."租车费用" AS "租车费用", r."实收押金费用" AS "实收押金费用", )"
                               R"(r."实际租车费用" AS "实际租车费用", r."超时时间" AS "超时时间", )"
                               R"(r."加油费" AS "加油费", r."罚单" AS "罚单", r."维修费用" AS "维修费用", )"
                               R"(r."其它费用" AS "其它费用", r."备注" AS "备注")";

// Plates need not be unique: the first vehicle by ID with the plate names the contract's car.
// SQLite finds it with one probe of the plate index (the index holds the IDs in order);
// PostgreSQL joins the first ID of each plate by hash, which it plans better than a probe per row.
QString firstVehicleJoin(EngineKind engine)
{
    if (engine == EngineKind::Sqlite)
        return QStringLiteral(R"(LEFT JOIN "车辆信息" v ON v."ID" = (SELECT MIN(f."ID") FROM "车辆信息" f )"
                              R"(WHERE f."车牌号码" = r."车牌ID") )");
    return QStringLiteral(R"(LEFT JOIN (SELECT f."车牌号码" AS plate, MIN(f."ID") AS id FROM "车辆信息" f )"
                          R"(GROUP BY f."车牌号码") fv ON fv.plate = r."车牌ID" )"
                          R"(LEFT JOIN "车辆信息" v ON v."ID" = fv.id )");
}

} // namespace

QString findViewSql(EngineKind engine)
{
    // A customer's text ends in " #ID", so at most one customer has the text a contract stores.
    // The contract's side is written "|| ''" so that both sides are plain expressions and SQLite
    // probes the index on the customer's text (a bare column would lend its affinity).
    return QStringLiteral(R"(CREATE VIEW "vFind" AS SELECT r."ID" AS "ID", r."合同编号" AS "合同编号", )"
                          R"(r."合同状态" AS "合同状态", r."车牌ID" AS "车牌号码", )"
                          R"(v."车辆名称" AS "车辆名称", v."车辆类型" AS "车辆类型", v."车辆颜色" AS "车辆颜色", )"
                          R"(r."客户ID" AS "客户信息", c."客户名称" AS "客户名称", c."电话" AS "电话", )"
                          R"(c."会员类型" AS "会员类型", %1 FROM "汽车租赁信息" r %2)"
                          R"(LEFT JOIN "客户信息" c ON %3 = (r."客户ID" || '');)"
                          "\n")
        .arg(QString::fromUtf8(kContractColumns), firstVehicleJoin(engine), customerTextOf(QStringLiteral("c")));
}

QString replaceFindViewScript(EngineKind engine)
{
    return QStringLiteral("DROP VIEW IF EXISTS \"vFind\";\n") + findViewSql(engine);
}
