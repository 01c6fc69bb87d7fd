#include "windows/editors/master_editors.h"

#include "data/fitness_tables.h"

namespace {

EditorField line(const char* name, const char* label, const char* column, bool required = false,
                 FieldCheck check = FieldCheck::None)
{
    EditorField f;
    f.objectName = QString::fromUtf8(name);
    f.label = QString::fromUtf8(label);
    f.column = QString::fromUtf8(column);
    f.required = required;
    f.check = check;
    return f;
}

EditorField fixedList(const char* name, const char* label, const char* column, bool required, QStringList items)
{
    EditorField f = line(name, label, column, required);
    f.kind = ControlKind::FixedList;
    f.items = std::move(items);
    return f;
}

EditorField dataCombo(const char* name, const char* label, const char* column, QString source, QVariantList params = {})
{
    EditorField f = line(name, label, column, true);
    f.kind = ControlKind::DataCombo;
    f.dataSource = std::move(source);
    f.dataParams = std::move(params);
    return f;
}

EditorDefinition editor(const char* window, const char* caption, const char* table, QList<EditorField> fields)
{
    EditorDefinition d;
    d.windowName = QString::fromUtf8(window);
    d.caption = QString::fromUtf8(caption);
    d.table = QString::fromUtf8(table);
    d.fields = std::move(fields);
    return d;
}

constexpr bool kRequired = true;
constexpr bool kOptional = false;

EditorField day(const char* name, const char* label, const QString& column)
{
    EditorField f = line(name, label, "", kOptional, FieldCheck::Date);
    f.column = column;
    return f;
}

EditorField shownOnly(const char* name, const char* label, const QString& column)
{
    EditorField f = line(name, label, "");
    f.column = column;
    f.shownOnly = true;
    return f;
}

// The licence and the do-not-rent list, below the customer's own fields.
LinkedGroup customerStandingGroup()
{
    EditorField licence = line("Text12", "驾驶证号", "");
    licence.column = standing::licenceNumber;
    EditorField banned = fixedList("Text14", "禁止租车", "", kOptional, {standing::no, standing::yes});
    banned.column = standing::banned;
    EditorField bannedAt = shownOnly("Text16", "禁止时间", standing::bannedAt);
    bannedAt.check = FieldCheck::DateTime;
    return LinkedGroup{QStringLiteral("fraStanding"),
                       QStringLiteral("驾驶资格"),
                       standing::table,
                       standing::customerId,
                       {licence, day("Text13", "驾驶证到期", standing::licenceExpiry), banned,
                        shownOnly("Text15", "禁止原因", standing::banReason), bannedAt,
                        shownOnly("Text17", "禁止人", standing::bannedBy)}};
}

// The insurance, the annual inspection and the mileage, below the vehicle's own fields.
LinkedGroup vehiclePapersGroup()
{
    EditorField mileage = line("Text16", "当前里程(km)", "", kOptional, FieldCheck::Number);
    mileage.column = papers::mileage;
    return LinkedGroup{QStringLiteral("fraPapers"),
                       QStringLiteral("车辆证件"),
                       papers::table,
                       papers::vehicleId,
                       {day("Text14", "保险到期", papers::insuranceExpiry),
                        day("Text15", "年检到期", papers::inspectionExpiry), mileage}};
}

} // namespace

EditorDefinition vehicleEditor()
{
    const auto number = FieldCheck::Number;
    EditorField description = line("Text13", "车辆描述", "车辆描述");
    description.kind = ControlKind::MultiLine;
    EditorDefinition d = editor(
        "frm汽车Edit", "车辆信息编辑", "车辆信息",
        {dataCombo("usrCombo1", "保险", "保险", QStringLiteral("Select \"保险公司\" from \"保险公司信息\"")),
         // Only places that hold no vehicle.
         dataCombo("usrCombo3", "车位", "车位",
                   QStringLiteral("Select \"车库名称\" from \"车库信息\" where \"车牌号\"=?"), {QStringLiteral("")}),
         dataCombo("usrCombo2", "销售商", "销售商", QStringLiteral("Select \"销售商\" from \"销售商信息\"")),
         line("Text2", "车牌号码(*)", "车牌号码", kRequired), line("Text3", "车辆类型(*)", "车辆类型", kRequired),
         line("Text4", "车辆名称(*)", "车辆名称", kRequired), line("Text5", "车辆颜色", "车辆颜色"),
         fixedList("Text6", "汽车状态", "汽车状态", kRequired,
                   {QStringLiteral("正常"), QStringLiteral("使用中"), QStringLiteral("维修")}),
         line("Text7", "押金(*)", "押金", kRequired, number), line("Text8", "日租金(*)", "日租金", kRequired, number),
         line("Text9", "周末租金(*)", "周末租金", kRequired, number),
         line("Text10", "周租金(*)", "周租金", kRequired, number),
         line("Text11", "月租金(*)", "月租金", kRequired, number),
         line("Text12", "超时费用(*)", "超时费用", kRequired, number), description});
    d.requiredOrder = QStringList{"usrCombo1", "Text6",  "Text2",  "Text3",  "Text4",     "Text7",    "Text8",
                                  "Text9",     "Text10", "Text11", "Text12", "usrCombo2", "usrCombo3"};
    d.columns = 2;
    d.linked = {vehiclePapersGroup()};
    return d;
}

EditorDefinition customerEditor()
{
    EditorDefinition d =
        editor("frm客户信息Edit", "客户信息编辑", "客户信息",
               {line("Text2", "客户名称(*)", "客户名称", kRequired),
                fixedList("Text3", "性别", "性别", kOptional, {QStringLiteral("男"), QStringLiteral("女")}),
                line("Text4", "年龄", "年龄"), line("Text5", "身份证号(*)", "身份证号", kRequired),
                line("Text6", "电话(*)", "电话", kRequired), line("Text7", "工作单位", "工作单位"),
                line("Text8", "地址", "地址"), line("Text9", "邮编", "邮编"), line("Text10", "EMAIL", "EMAIL"),
                dataCombo("Text11", "会员类型(*)", "会员类型",
                          QStringLiteral("Select \"会员类型名称\" from \"会员类型信息\""))});
    d.requiredOrder = QStringList{"Text11", "Text2", "Text5", "Text6"};
    d.linked = {customerStandingGroup()};
    return d;
}

EditorDefinition administratorEditor()
{
    EditorDefinition d =
        editor("frm管理员Edit", "管理员信息编辑", "管理员信息",
               {line("Text2", "名称(*)", "名称", kRequired), line("Text3", "密码(*)", "密码", kRequired)});
    // Administrators are never deleted from here.
    d.deleteVisible = false;
    return d;
}

EditorDefinition memberTypeEditor()
{
    return editor("frm会员类型Edit", "会员类型信息编辑", "会员类型信息",
                  {line("Text2", "会员类型名称(*)", "会员类型名称", kRequired),
                   line("Text3", "打折率(*)", "打折率", kRequired, FieldCheck::Number)});
}

// The next three enforce their required fields by their own checks, not by the tag.
EditorDefinition dealerEditor()
{
    const auto filled = FieldCheck::NonEmpty;
    return editor("frm销售商信息Edit", "销售商信息编辑", "销售商信息",
                  {line("Text2", "联系地址", "联系地址"), line("Text3", "联系人", "联系人", kOptional, filled),
                   line("Text4", "联系人电话", "联系人电话", kOptional, filled),
                   line("Text5", "销售商名称", "销售商", kOptional, filled),
                   line("Text6", "销售商所在地", "销售商所在地")});
}

EditorDefinition insurerEditor()
{
    const auto filled = FieldCheck::NonEmpty;
    return editor("frm保险公司信息Edit", "保险公司信息编辑", "保险公司信息",
                  {line("Text2", "保险公司", "保险公司", kOptional, filled),
                   line("Text3", "电话", "电话", kOptional, filled), line("Text4", "具体地址", "具体地址"),
                   line("Text5", "联系人", "联系人", kOptional, filled), line("Text6", "所在地", "所在地"),
                   line("Text7", "信誉等级", "信誉等级")});
}

EditorDefinition garageEditor()
{
    const auto filled = FieldCheck::NonEmpty;
    // The plate is set only by the vehicle editor: hidden here, and a new place is free.
    EditorField plate = line("Text4", "车牌号", "车牌号");
    plate.hidden = true;
    plate.emptyOnAdd = true;
    return editor("frm车库信息Edit", "车库信息编辑", "车库信息",
                  {line("Text2", "车库面积", "车库面积", kOptional, filled),
                   line("Text3", "车库名称", "车库名称", kOptional, filled), plate});
}

EditorDefinition officeEditor()
{
    EditorField terms = line("Text5", "合同条款", "合同条款");
    terms.kind = ControlKind::MultiLine;
    EditorDefinition d = editor("frm公司信息Edit", "公司信息编辑", "公司信息",
                                {line("Text2", "公司名称(*)", "公司名称", kRequired), line("Text3", "地址", "地址"),
                                 line("Text4", "电话", "电话"), terms});
    // One row that every agreement prints: kept, never deleted.
    d.deleteVisible = false;
    return d;
}

EditorDefinition branchEditor()
{
    EditorField note = line("Text6", "备注", "备注");
    note.kind = ControlKind::MultiLine;
    // A branch's name tells the chain's workstations apart: it must be there (and, held by the
    // database, unique).
    return editor("frm网点信息Edit", "网点信息编辑", "网点信息",
                  {line("Text2", "网点名称(*)", "网点名称", kRequired), line("Text3", "地址", "地址"),
                   line("Text4", "电话", "电话"), line("Text5", "负责人", "负责人"), note});
}
