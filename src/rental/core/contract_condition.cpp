#include "rental/core/contract_condition.h"

#include "common/utilities.h"
#include "data/action_log.h"
#include "data/fitness_tables.h"
#include "data/session.h"

#include <cmath>

namespace rental {

namespace {

QVariant valueOf(const std::optional<double>& v)
{
    return v ? QVariant(*v) : QVariant();
}

QVariant valueOf(const std::optional<int>& v)
{
    return v ? QVariant(*v) : QVariant();
}

std::optional<qint64> keyWhere(clsCurrentDb& db, const QString& sql, const QVariantList& params)
{
    const RecordSet rs = db.OpenRecordset(sql, params);
    if (rs.RecordCount() == 0)
        return std::nullopt;
    return static_cast<qint64>(rs.number(0, 0));
}

// The vehicle's current mileage: its papers row, made when it has none.
void updateVehicleMileage(clsCurrentDb& db, const QString& plate, double mileage)
{
    const std::optional<qint64> vehicle = keyWhere(
        db, QStringLiteral("select \"ID\" from \"车辆信息\" where \"车牌号码\"=? order by \"ID\" limit 1"), {plate});
    if (!vehicle)
        return;
    const std::optional<qint64> row =
        keyWhere(db, QStringLiteral("select \"ID\" from \"车辆证件\" where \"车辆ID\"=?"), {*vehicle});
    if (row) {
        const RowTexts before = readRowTexts(db, papers::table, *row);
        db.ExeSql(QStringLiteral("update \"车辆证件\" set \"当前里程\"=? where \"ID\"=?"), {mileage, *row});
        logRecordChange(db, papers::table, *row, actionlog::saved, before, readRowTexts(db, papers::table, *row));
        return;
    }
    const RecordSet added = db.OpenRecordset(
        QStringLiteral("insert into \"车辆证件\" (\"车辆ID\",\"当前里程\") values (?,?) returning \"ID\""),
        {*vehicle, mileage});
    const auto id = static_cast<qint64>(added.number(0, 0));
    logRecordChange(db, papers::table, id, actionlog::added, {}, readRowTexts(db, papers::table, id));
}

} // namespace

ContractCondition readContractCondition(clsCurrentDb& db, qint64 contractId)
{
    const RecordSet rs = db.OpenRecordset(QStringLiteral("select \"出车里程\",\"出车油量\",\"还车里程\",\"还车油量\" "
                                                         "from \"合同车况\" where \"合同ID\"=?"),
                                          {contractId});
    ContractCondition c;
    if (rs.RecordCount() == 0)
        return c;
    if (!rs.isNull(0, 0))
        c.mileageOut = rs.number(0, 0);
    if (!rs.isNull(0, 1))
        c.fuelOut = static_cast<int>(rs.number(0, 1));
    if (!rs.isNull(0, 2))
        c.mileageIn = rs.number(0, 2);
    if (!rs.isNull(0, 3))
        c.fuelIn = static_cast<int>(rs.number(0, 3));
    return c;
}

QString conditionProblem(const ContractCondition& c)
{
    for (const auto& mileage : {c.mileageOut, c.mileageIn}) {
        if (mileage && (*mileage < 0 || !std::isfinite(*mileage)))
            return QStringLiteral("里程必须是不小于 0 的数字!");
    }
    for (const auto& fuel : {c.fuelOut, c.fuelIn}) {
        if (fuel && (*fuel < 0 || *fuel > handover::fullTank))
            return QStringLiteral("油量必须是 0 到 %1 之间的整数 (八分之几箱)!").arg(handover::fullTank);
    }
    const std::optional<double> driven = c.distance();
    if (driven && *driven < 0)
        return QStringLiteral("还车里程 %1 km 小于出车里程 %2 km, 请检查!")
            .arg(plainNumber(*c.mileageIn), plainNumber(*c.mileageOut));
    return QString();
}

void recordRentOutCondition(clsCurrentDb& db, qint64 contractId, const ContractCondition& out)
{
    if (!out.mileageOut && !out.fuelOut)
        return;
    const RecordSet added = db.OpenRecordset(
        QStringLiteral(
            "insert into \"合同车况\" (\"合同ID\",\"出车里程\",\"出车油量\") values (?,?,?) returning \"ID\""),
        {contractId, valueOf(out.mileageOut), valueOf(out.fuelOut)});
    const auto id = static_cast<qint64>(added.number(0, 0));
    logRecordChange(db, handover::table, id, actionlog::added, {}, readRowTexts(db, handover::table, id));
}

void recordReturnCondition(clsCurrentDb& db, qint64 contractId, const QString& plate, const ContractCondition& in)
{
    if (!in.mileageIn && !in.fuelIn)
        return;
    const std::optional<qint64> row =
        keyWhere(db, QStringLiteral("select \"ID\" from \"合同车况\" where \"合同ID\"=?"), {contractId});
    if (row) {
        const RowTexts before = readRowTexts(db, handover::table, *row);
        db.ExeSql(QStringLiteral("update \"合同车况\" set \"还车里程\"=?,\"还车油量\"=? where \"ID\"=?"),
                  {valueOf(in.mileageIn), valueOf(in.fuelIn), *row});
        logRecordChange(db, handover::table, *row, actionlog::saved, before, readRowTexts(db, handover::table, *row));
    } else {
        const RecordSet added = db.OpenRecordset(QStringLiteral("insert into \"合同车况\" (\"合同ID\",\"还车里程\","
                                                                "\"还车油量\") values (?,?,?) returning \"ID\""),
                                                 {contractId, valueOf(in.mileageIn), valueOf(in.fuelIn)});
        const auto id = static_cast<qint64>(added.number(0, 0));
        logRecordChange(db, handover::table, id, actionlog::added, {}, readRowTexts(db, handover::table, id));
    }
    if (in.mileageIn)
        updateVehicleMileage(db, plate, *in.mileageIn);
}

ConditionDeletion readConditionForDeletion(clsCurrentDb& db, qint64 contractId)
{
    ConditionDeletion d;
    d.id = keyWhere(db, QStringLiteral("select \"ID\" from \"合同车况\" where \"合同ID\"=?"), {contractId});
    if (d.id)
        d.before = readRowTexts(db, handover::table, *d.id);
    return d;
}

void logConditionDeleted(clsCurrentDb& db, const ConditionDeletion& d)
{
    if (d.id && readRowTexts(db, handover::table, *d.id).empty())
        logRecordChange(db, handover::table, *d.id, actionlog::deleted, d.before, {});
}

} // namespace rental
