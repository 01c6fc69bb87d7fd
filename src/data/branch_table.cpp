#include "data/branch_table.h"

#include "data/office_table.h"
#include "data/schema_names.h"
#include "data/session.h"
#include "data/settings.h"

namespace {

std::optional<QString>& workstationBranchOverride()
{
    static std::optional<QString> name;
    return name;
}

std::optional<qint64> idAt(const RecordSet& rs)
{
    if (rs.RecordCount() == 0 || rs.isNull(0, 0))
        return std::nullopt;
    return static_cast<qint64>(rs.number(0, 0));
}

} // namespace

std::vector<Branch> readBranches(clsCurrentDb& db)
{
    const RecordSet rs = db.OpenRecordset(QStringLiteral(
        "select \"ID\", \"网点名称\", \"地址\", \"电话\", \"负责人\", \"备注\" from \"网点信息\" order by \"ID\""));
    std::vector<Branch> list;
    for (int row = 0; row < rs.RecordCount(); ++row)
        list.push_back({static_cast<qint64>(rs.number(row, 0)), rs.text(row, 1).trimmed(), rs.text(row, 2).trimmed(),
                        rs.text(row, 3).trimmed(), rs.text(row, 4).trimmed(), rs.text(row, 5).trimmed()});
    return list;
}

std::optional<qint64> branchIdNamed(clsCurrentDb& db, const QString& name)
{
    return idAt(
        db.OpenRecordset(QStringLiteral("select \"ID\" from \"网点信息\" where \"网点名称\" = ?"), {name.trimmed()}));
}

QString branchNameOf(clsCurrentDb& db, qint64 id)
{
    const RecordSet rs =
        db.OpenRecordset(QStringLiteral("select \"网点名称\" from \"网点信息\" where \"ID\" = ?"), {id});
    return rs.RecordCount() == 0 ? QString() : rs.text(0, 0).trimmed();
}

std::optional<qint64> firstBranchId(clsCurrentDb& db)
{
    return idAt(db.OpenRecordset(QStringLiteral("select min(\"ID\") from \"网点信息\"")));
}

qint64 ensureFirstBranch(clsCurrentDb& db)
{
    if (const std::optional<qint64> first = firstBranchId(db))
        return *first;
    const OfficeDetails office = readOfficeDetails(db);
    const QString name = office.name.isEmpty() ? branches::fallbackName : office.name;
    const auto orNull = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    const RecordSet added = db.OpenRecordset(
        QStringLiteral("insert into \"网点信息\" (\"网点名称\", \"地址\", \"电话\") values (?, ?, ?) returning \"ID\""),
        {name, orNull(office.address), orNull(office.phone)});
    return static_cast<qint64>(added.number(0, 0));
}

void placeOfficeInFirstBranch(clsCurrentDb& db)
{
    const qint64 branch = ensureFirstBranch(db);
    db.ExeSql(
        QStringLiteral("insert into \"车辆网点\" (\"车辆ID\", \"所属网点ID\", \"当前网点ID\") select v.\"ID\", ?, ? "
                       "from \"车辆信息\" v where not exists (select 1 from \"车辆网点\" b where b.\"车辆ID\" = "
                       "v.\"ID\")"),
        {branch, branch});
    db.ExeSql(QStringLiteral("update \"合同条款\" set \"取车网点ID\" = ? where \"取车网点ID\" is null"), {branch});
    db.ExeSql(QStringLiteral("update \"合同条款\" set \"还车网点ID\" = \"取车网点ID\" where \"还车网点ID\" is null"));
    db.ExeSql(
        QStringLiteral("update \"合同条款\" set \"实际还车网点ID\" = \"还车网点ID\" where \"实际还车网点ID\" is "
                       "null and exists (select 1 from \"汽车租赁信息\" k where k.\"ID\" = \"合同条款\".\"合同ID\" "
                       "and k.\"合同状态\" = ?)"),
        {status::contractReturned});
    db.ExeSql(QStringLiteral("update \"合同条款\" set \"异地还车费\" = 0 where \"异地还车费\" is null"));
    db.ExeSql(QStringLiteral("update \"预约信息\" set \"取车网点ID\" = ? where \"取车网点ID\" is null"), {branch});
    db.ExeSql(QStringLiteral("update \"预约信息\" set \"还车网点ID\" = \"取车网点ID\" where \"还车网点ID\" is null"));
}

QString workstationBranchName()
{
    if (workstationBranchOverride())
        return *workstationBranchOverride();
    return readIniEntry(branches::setting).value_or(QString());
}

void setWorkstationBranchName(const QString& name)
{
    if (name.trimmed().isEmpty())
        workstationBranchOverride().reset();
    else
        workstationBranchOverride() = name.trimmed();
}

std::optional<qint64> workstationBranchId(clsCurrentDb& db)
{
    const QString name = workstationBranchName();
    if (!name.isEmpty())
        return branchIdNamed(db, name);
    const RecordSet rs = db.OpenRecordset(QStringLiteral("select count(*), min(\"ID\") from \"网点信息\""));
    if (rs.number(0, 0) != 1)
        return std::nullopt;
    return static_cast<qint64>(rs.number(0, 1));
}

QString workstationBranchProblem(clsCurrentDb& db)
{
    const QString name = workstationBranchName();
    if (!name.isEmpty())
        return branchIdNamed(db, name)
                   ? QString()
                   : QStringLiteral("本工作站设定的网点 \"%1\" 在数据库中不存在, 请重新选择网点!").arg(name);
    return workstationBranchId(db) ? QString() : QStringLiteral("本工作站还没有设定网点, 请先选择本工作站的网点!");
}

std::optional<qint64> currentBranchOfVehicle(clsCurrentDb& db, qint64 vehicleId)
{
    return idAt(
        db.OpenRecordset(QStringLiteral("select \"当前网点ID\" from \"车辆网点\" where \"车辆ID\" = ?"), {vehicleId}));
}

std::optional<qint64> currentBranchOfPlate(clsCurrentDb& db, const QString& plate)
{
    return idAt(db.OpenRecordset(QStringLiteral("select b.\"当前网点ID\" from \"车辆网点\" b join \"车辆信息\" v on "
                                                "v.\"ID\" = b.\"车辆ID\" where v.\"车牌号码\" = ? order by v.\"ID\" "
                                                "limit 1"),
                                 {plate.trimmed()}));
}

void placeNewVehicle(clsCurrentDb& db, qint64 vehicleId, qint64 branchId)
{
    if (db.ExeSql(QStringLiteral("update \"车辆网点\" set \"所属网点ID\" = ?, \"当前网点ID\" = ? where \"车辆ID\" = ?"),
                  {branchId, branchId, vehicleId}) == 0)
        db.ExeSql(
            QStringLiteral("insert into \"车辆网点\" (\"车辆ID\", \"所属网点ID\", \"当前网点ID\") values (?, ?, ?)"),
            {vehicleId, branchId, branchId});
}
