#pragma once
// A chain of three branches for the rental tests: the standard office (rental_fixture.h) at
// 总店, with 京B45678 at 东站店; 机场店 has no car. One-way fees: 总店 → 东站店 100, 东站店 → 总店
// 100, 总店 → 机场店 200 (none from 东站店 to 机场店).
#include "data/branch_table.h"
#include "data/db_error.h"
#include "rental_fixture.h"

#include <functional>

namespace chain {

struct Chain
{
    fixture::Office office;
    qint64 head = 0, east = 0, airport = 0; // 总店, 东站店, 机场店
};

inline qint64 addBranch(clsCurrentDb& db, const QString& name)
{
    return static_cast<qint64>(
        db.OpenRecordset(QStringLiteral("insert into \"网点信息\" (\"网点名称\") values (?) returning \"ID\""), {name})
            .number(0, 0));
}

inline qint64 vehicleId(clsCurrentDb& db, const QString& plate)
{
    return static_cast<qint64>(
        db.OpenRecordset(QStringLiteral("select \"ID\" from \"车辆信息\" where \"车牌号码\"=?"), {plate}).number(0, 0));
}

inline void setFee(clsCurrentDb& db, qint64 from, qint64 to, double fee)
{
    db.ExeSql(QStringLiteral("insert into \"异地还车费\" (\"取车网点ID\",\"还车网点ID\",\"费用\") values (?,?,?)"),
              {from, to, fee});
}

inline Chain addChain(clsCurrentDb& db)
{
    Chain c;
    c.office = fixture::addOffice(db);
    c.head = *firstBranchId(db);
    c.east = addBranch(db, QStringLiteral("东站店"));
    c.airport = addBranch(db, QStringLiteral("机场店"));
    placeNewVehicle(db, vehicleId(db, QStringLiteral("京B45678")), c.east);
    setFee(db, c.head, c.east, 100);
    setFee(db, c.east, c.head, 100);
    setFee(db, c.head, c.airport, 200);
    return c;
}

// The counter signed in at the branch named, for the scope.
class AtBranch
{
public:
    explicit AtBranch(const QString& name) { setWorkstationBranchName(name); }
    ~AtBranch() { setWorkstationBranchName(QString()); }
    AtBranch(const AtBranch&) = delete;
    AtBranch& operator=(const AtBranch&) = delete;
};

inline QString branchName(clsCurrentDb& db, const QString& plate)
{
    const std::optional<qint64> at = currentBranchOfPlate(db, plate);
    return at ? branchNameOf(db, *at) : QStringLiteral("<none>");
}

// The database's refusal of what write does, empty when it let it through.
inline QString refusal(const std::function<void()>& write)
{
    try {
        write();
    } catch (const DbError& e) {
        return e.message();
    }
    return QString();
}

} // namespace chain
