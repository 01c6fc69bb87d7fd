#include "windows/editors/vehicle_editor.h"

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

void VehicleEditor::bookPlace(clsCurrentDb& db, const QString& plate, const QString& place)
{
    db.ExeSql(QStringLiteral("update \"车库信息\" set \"车牌号\"=? where \"车库名称\"=?"), {plate, place});
}

void VehicleEditor::freePlacesOf(clsCurrentDb& db, const QString& plate)
{
    if (plate.isEmpty())
        return;
    db.ExeSql(QStringLiteral("update \"车库信息\" set \"车牌号\"=? where \"车牌号\"=? and not exists "
                             "(select 1 from \"车辆信息\" where \"车牌号码\"=? and \"ID\"<>?)"),
              {QStringLiteral(""), plate, plate, *recordId()});
}

std::optional<QString> VehicleEditor::refusalBeforeAdd()
{
    // A plate in use is said before the place is looked at: in edit mode the vehicle's own
    // place is no free place any more.
    if (plateTaken(value(kPlate)))
        return kPlateTaken;
    return std::nullopt;
}

std::optional<QString> VehicleEditor::beforeWrite(Action action, clsCurrentDb& db)
{
    const QString refusal = kPlateTaken;
    const QString plate = value(kPlate);
    switch (action) {
    case Action::Add:
        if (plateTaken(plate))
            return refusal;
        bookPlace(db, plate, value(kPlace));
        break;
    case Action::Save:
        // An unchanged plate is the vehicle's own: no lookup.
        if (tagOf(controlOfColumn(kPlate)) != plate && plateTaken(plate))
            return refusal;
        // The garage places are left alone unless the plate or the place was changed.
        if (!isChanged(kPlate) && !isChanged(kPlace))
            break;
        // The place of the old plate is given up as well, or it would stay taken by a plate
        // that no vehicle has any more.
        if (m_loadedPlate)
            freePlacesOf(db, *m_loadedPlate);
        db.ExeSql(QStringLiteral("update \"车库信息\" set \"车牌号\"=? where \"车牌号\"=?"),
                  {QStringLiteral(""), plate});
        bookPlace(db, plate, value(kPlace));
        break;
    case Action::Delete: {
        const std::optional<QVariant> stored =
            GetSqlValue(QStringLiteral("select \"车牌号码\" from \"车辆信息\" where \"ID\"=?"), {*recordId()});
        if (stored && stored->isValid())
            freePlacesOf(db, stored->toString());
        break;
    }
    }
    return std::nullopt;
}
