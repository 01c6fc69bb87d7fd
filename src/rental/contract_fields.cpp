#include "rental/contract_fields.h"

#include "data/schema_names.h"
#include "data/workstation_branch.h"

namespace rental {

namespace {

EditorField field(const char* objectName, ControlKind kind, const char* label, const char* column)
{
    EditorField f;
    f.objectName = QString::fromLatin1(objectName);
    f.kind = kind;
    f.label = QString::fromUtf8(label);
    f.column = QString::fromUtf8(column);
    return f;
}

EditorField required(EditorField f)
{
    f.required = true;
    return f;
}

EditorField shownOnly(EditorField f)
{
    f.shownOnly = true;
    return f;
}

EditorField checked(EditorField f, FieldCheck check)
{
    f.check = check;
    return f;
}

} // namespace

QList<EditorField> contractEditorFields()
{
    using K = ControlKind;
    EditorField plate = required(field("Text3", K::DataCombo, "车牌ID(*)", "车牌ID"));
    plate.dataSource = QStringLiteral("select \"车牌号码\" from \"车辆信息\" where \"汽车状态\"=?");
    plate.dataParams = {status::vehicleAvailable};
    // On a chain only the cars standing at this branch, and none on its way to another.
    if (const WorkstationBranch& here = workstationBranch(); here.chain && here.id > 0) {
        plate.dataSource =
            QStringLiteral("select v.\"车牌号码\" from \"车辆信息\" v join \"车辆网点\" n on n.\"车辆ID\"=v.\"ID\" "
                           "where v.\"汽车状态\"=? and n.\"当前网点ID\"=? and not exists (select 1 from \"调车记录\" t "
                           "where t.\"车辆ID\"=v.\"ID\" and t.\"调车状态\"=?)");
        plate.dataParams = {status::vehicleAvailable, here.id, QStringLiteral("在途")};
    }
    plate.lookupColumn = QStringLiteral("车牌号码");
    EditorField customer = required(field("Text4", K::DataCombo, "客户ID(*)", "客户ID"));
    customer.dataSource = QStringLiteral("select \"客户信息\" from \"viw客户信息\"");
    customer.lookupColumn = QStringLiteral("客户信息");
    EditorField mode = required(field("Text5", K::DataCombo, "租赁模式(*)", "租赁模式"));
    mode.dataSource = QStringLiteral("select \"租赁模式\" from \"租赁模式\"");
    EditorField papers = required(field("Text8", K::FixedList, "证件是否齐全", "证件是否齐全"));
    papers.items = {status::papersComplete, status::papersIncomplete};
    return {
        // The number is the program's own, taken when the contract is added.
        shownOnly(required(field("Text2", K::Line, "合同编号(*)", "合同编号"))),
        plate,
        customer,
        mode,
        field("Text6", K::DateTime, "租车时间(*)", "租车时间"),
        field("Text7", K::DateTime, "还车时间(*)", "还车时间"),
        papers,
        // Computed over whatever is typed here, so only the characters are checked.
        checked(field("Text9", K::Line, "租车费用计", "租车费用"), FieldCheck::NumberCharacters),
        field("Text1", K::Line, "实收押金费用", "实收押金费用"),
    };
}

QList<EditorField> returnFields()
{
    using K = ControlKind;
    const FieldCheck number = FieldCheck::Number;
    EditorField plate = shownOnly(field("Text3", K::DataCombo, "车牌ID(*)", "车牌ID"));
    plate.dataSource = QStringLiteral("select \"车牌号码\" from \"车辆信息\"");
    plate.lookupColumn = QStringLiteral("车牌号码");
    return {
        shownOnly(required(field("Text2", K::Line, "合同编号(*)", "合同编号"))),
        plate,
        shownOnly(required(field("Text4", K::Line, "客户ID(*)", "客户ID"))),
        shownOnly(required(field("Text5", K::Line, "租赁模式(*)", "租赁模式"))),
        // The rental period is the contract's, stored back as it was loaded.
        shownOnly(field("Text6", K::DateTime, "租车时间(*)", "租车时间")),
        shownOnly(field("Text7", K::DateTime, "还车时间(*)", "还车时间")),
        shownOnly(field("Text8", K::Line, "证件是否齐全", "证件是否齐全")),
        shownOnly(checked(field("Text9", K::Amount, "租车费用", "租车费用"), number)),
        // What the customer paid at rent-out.
        shownOnly(field("Text10", K::Amount, "实收押金费用", "实收押金费用")),
        field("Text11", K::DateTime, "归还日期", "归还日期"),
        checked(field("Text12", K::Amount, "加油费", "加油费"), number),
        checked(field("Text13", K::Amount, "罚单", "罚单"), number),
        checked(field("Text14", K::Amount, "维修费用", "维修费用"), number),
        checked(field("Text15", K::Amount, "超时时间", "超时时间"), number),
        checked(field("Text16", K::Amount, "其它费用", "其它费用"), number),
        field("Text17", K::MultiLine, "备注", "备注"),
    };
}

} // namespace rental
