#include "rental/core/contract_condition.h"

#include "common/utilities.h"
#include "data/action_log.h"
#include "data/contract_terms_table.h"
#include "data/fitness_tables.h"
#include "data/schema.h"
#include "data/session.h"

#include <QStringList>
#include <algorithm>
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

// The four figures of the contract's kept terms, as the log shows them; empty when the contract
// has no kept terms.
RowTexts figureTexts(clsCurrentDb& db, qint64 contractId)
{
    const QStringList columns{handover::mileageOut, handover::fuelOut, handover::mileageIn, handover::fuelIn};
    const RecordSet rs = db.OpenRecordset(QStringLiteral("select \"出车里程\",\"出车油量\",\"还车里程\",\"还车油量\" "
                                                         "from \"合同条款\" where \"合同ID\"=?"),
                                          {contractId});
    RowTexts row;
    if (rs.RecordCount() == 0)
        return row;
    for (int c = 0; c < columns.size(); ++c)
        row.emplace_back(columns.at(c), rs.isNull(0, c) ? QString() : rs.text(0, c));
    return row;
}

bool recorded(const RowTexts& figures)
{
    return std::any_of(figures.begin(), figures.end(), [](const auto& f) { return !f.second.isEmpty(); });
}

// One side's mileage and fuel into the contract's kept terms, written before them in the same
// transaction, and its log row (the contract's key names it).
void storeFigures(clsCurrentDb& db, qint64 contractId, const QString& mileageColumn, const QString& fuelColumn,
                  const std::optional<double>& mileage, const std::optional<int>& fuel, const QString& action)
{
    const RowTexts before = figureTexts(db, contractId);
    const int stored = db.ExeSql(QStringLiteral("update \"合同条款\" set %1=?,%2=? where \"合同ID\"=?")
                                     .arg(sqlName(mileageColumn), sqlName(fuelColumn)),
                                 {valueOf(mileage), valueOf(fuel), contractId});
    if (stored == 0)
        throw DbError(QStringLiteral("合同 %1 没有合同条款, 不能保存里程和油量!").arg(contractId));
    logRecordChange(db, terms::table, contractId, action, before, figureTexts(db, contractId));
}

} // namespace

ContractCondition readContractCondition(clsCurrentDb& db, qint64 contractId)
{
    const RecordSet rs = db.OpenRecordset(QStringLiteral("select \"出车里程\",\"出车油量\",\"还车里程\",\"还车油量\" "
                                                         "from \"合同条款\" where \"合同ID\"=?"),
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
    storeFigures(db, contractId, handover::mileageOut, handover::fuelOut, out.mileageOut, out.fuelOut,
                 actionlog::added);
}

void recordReturnCondition(clsCurrentDb& db, qint64 contractId, const QString& plate, const ContractCondition& in)
{
    if (!in.mileageIn && !in.fuelIn)
        return;
    storeFigures(db, contractId, handover::mileageIn, handover::fuelIn, in.mileageIn, in.fuelIn, actionlog::saved);
    if (in.mileageIn)
        updateVehicleMileage(db, plate, *in.mileageIn);
}

ConditionDeletion readConditionForDeletion(clsCurrentDb& db, qint64 contractId)
{
    ConditionDeletion d;
    d.before = figureTexts(db, contractId);
    if (recorded(d.before))
        d.id = contractId;
    return d;
}

void logConditionDeleted(clsCurrentDb& db, const ConditionDeletion& d)
{
    if (d.id && figureTexts(db, *d.id).empty())
        logRecordChange(db, terms::table, *d.id, actionlog::deleted, d.before, {});
}

} // namespace rental
