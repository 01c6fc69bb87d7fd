#include "windows/editors/vehicle_editor.h"

#include "data/branch_table.h"
#include "data/session.h"
#include "windows/editors/master_editors.h"
#include "windows/support/window_utils.h"

namespace {
const QString kPlate = QStringLiteral("车牌号码");
const QString kPlace = QStringLiteral("车位");
const QString kPlateTaken = QStringLiteral("车牌号不能重复!,请重新录入");
} // namespace

VehicleEditor::VehicleEditor(QWidget* parent) : EditorWindow(vehicleEditor(), parent) {}

void VehicleEditor::afterLoad()
{
    m_loadedPlate = value(kPlate);
    setTag(controlOfColumn(kPlate), *m_loadedPlate);
}

bool VehicleEditor::plateTaken(const QString& plate)
{
    const std::optional<QVariant> found =
        GetSqlValue(QStringLiteral("select \"车牌号码\" from \"车辆信息\" where \"车牌号码\"=?"), {plate});
    return found && !found->toString().isEmpty();
}

// The place is free, or already this vehicle's: read inside the saving transaction, so that a
// place another workstation booked since the window opened is not booked twice.
bool VehicleEditor::placeTaken(clsCurrentDb& db, const QString& place, const QStringList& ownPlates)
{
    if (place.isEmpty())
        return false;
    const RecordSet rs =
        db.OpenRecordset(QStringLiteral("select \"车牌号\" from \"车库信息\" where \"车库名称\"=?"), {place});
    for (int r = 0; r < rs.RecordCount(); ++r) {
        const QString held = rs.isNull(r, 0) ? QString() : rs.text(r, 0);
        if (!held.isEmpty() && !ownPlates.contains(held))
            return true;
    }
    return false;
}

// The database books the place a vehicle names and frees the one it leaves, in the same
// statement as the vehicle's row (see schema_rules_vehicles.cpp); the editor only refuses early, with a
// message, a plate or a place that is taken.
std::optional<QString> VehicleEditor::refusalBeforeAdd()
{
    // A plate in use is said before the place is looked at: in edit mode the vehicle's own
    // place is no free place any more.
    if (plateTaken(value(kPlate)))
        return kPlateTaken;
    return std::nullopt;
}

std::optional<QString> VehicleEditor::afterAdd(clsCurrentDb& db, qint64 id)
{
    const std::optional<qint64> branch = workstationBranchId(db);
    if (!branch)
        return workstationBranchProblem(db);
    placeNewVehicle(db, id, *branch);
    return std::nullopt;
}

std::optional<QString> VehicleEditor::beforeWrite(Action action, clsCurrentDb& db)
{
    const QString refusal = kPlateTaken;
    const QString placeTakenRefusal = QStringLiteral("该车位已被其他车辆占用, 请另选车位!");
    const QString plate = value(kPlate);
    switch (action) {
    case Action::Add:
        if (plateTaken(plate))
            return refusal;
        if (placeTaken(db, value(kPlace), {plate}))
            return placeTakenRefusal;
        break;
    case Action::Save:
        // An unchanged plate is the vehicle's own: no lookup.
        if (tagOf(controlOfColumn(kPlate)) != plate && plateTaken(plate))
            return refusal;
        if (!isChanged(kPlate) && !isChanged(kPlace))
            break;
        if (placeTaken(db, value(kPlace), {plate, m_loadedPlate.value_or(QString())}))
            return placeTakenRefusal;
        break;
    case Action::Delete:
        break;
    }
    return std::nullopt;
}
