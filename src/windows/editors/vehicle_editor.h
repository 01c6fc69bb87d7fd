#pragma once
// The vehicle editor: the framework editor plus the unique plate and the garage place. The
// plate field's Tag holds the loaded plate in edit mode, against which a save decides whether
// the plate was changed. A vehicle's place is the garage row its 车位 names, whose 车牌号 the
// database keeps holding its plate.
#include "windows/editors/editor_window.h"

class VehicleEditor : public EditorWindow
{
    Q_OBJECT

public:
    explicit VehicleEditor(QWidget* parent = nullptr);

protected:
    void afterLoad() override;
    std::optional<QString> beforeWrite(Action action, clsCurrentDb& db) override;
    std::optional<QString> refusalBeforeAdd() override;
    // A new car belongs to, and is at, the workstation's branch.
    std::optional<QString> afterAdd(clsCurrentDb& db, qint64 id) override;

private:
    // Whether another vehicle has this plate (an empty plate never counts).
    static bool plateTaken(const QString& plate);
    // Whether the place holds a plate other than these.
    static bool placeTaken(clsCurrentDb& db, const QString& place, const QStringList& ownPlates);

    std::optional<QString> m_loadedPlate;
};
