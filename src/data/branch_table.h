#pragma once
// The chain's branches (网点信息) and where each car is (车辆网点). A single office has one
// branch, made from its 公司信息; every car has one row of 车辆网点, which the database makes
// with the car at the first branch and the program then moves to the workstation's own.
//
// The workstation's branch is the setting "网点" (a branch's name). An office with one branch
// needs none: that branch is every workstation's.
#include <QString>
#include <optional>
#include <vector>

class clsCurrentDb;

namespace branches {
inline const QString table = QStringLiteral("网点信息");
inline const QString name = QStringLiteral("网点名称");
inline const QString vehicles = QStringLiteral("车辆网点");
inline const QString transfers = QStringLiteral("调车记录");
inline const QString fees = QStringLiteral("异地还车费");
inline const QString setting = QStringLiteral("网点");
// A chain's first branch when 公司信息 names no office.
inline const QString fallbackName = QStringLiteral("总店");
// 调车状态.
inline const QString inTransit = QStringLiteral("在途");
inline const QString arrived = QStringLiteral("已到达");
inline const QString cancelled = QStringLiteral("已取消");
} // namespace branches

struct Branch
{
    qint64 id = 0;
    QString name, address, phone, manager, note;
};

// Every branch, by ID. Throws DbError.
std::vector<Branch> readBranches(clsCurrentDb& db);
// The branch of that name (blanks trimmed), or nothing. Throws DbError.
std::optional<qint64> branchIdNamed(clsCurrentDb& db, const QString& name);
// The branch's name; empty when there is none. Throws DbError.
QString branchNameOf(clsCurrentDb& db, qint64 id);
// The lowest ID: the branch an office had before it became a chain. Nothing when there is no
// branch at all. Throws DbError.
std::optional<qint64> firstBranchId(clsCurrentDb& db);

// The first branch, made from 公司信息 (its name, address and phone; fallbackName when it
// names none) when the database has none; its ID. Throws DbError.
qint64 ensureFirstBranch(clsCurrentDb& db);
// Upgrading an office to the chain: its one branch, every car at it, every contract's and
// booking's branches set to it (a returned contract came back where it went out). Throws
// DbError.
void placeOfficeInFirstBranch(clsCurrentDb& db);

// The workstation's branch name as set (setWorkstationBranchName, else the setting "网点").
QString workstationBranchName();
// Sets it for this program run (the sign-in, tests); an empty name reads the setting again.
void setWorkstationBranchName(const QString& name);
// The workstation's branch: the one named by workstationBranchName(), or the only branch when
// no name is set and the database has one branch. Nothing when the name names no branch, or
// none is set and there are several. Throws DbError.
std::optional<qint64> workstationBranchId(clsCurrentDb& db);
// What to tell the operator when workstationBranchId finds nothing. Throws DbError.
QString workstationBranchProblem(clsCurrentDb& db);

// Where the car with that ID (or plate) is now (车辆网点.当前网点ID); nothing without a row.
// Throws DbError.
std::optional<qint64> currentBranchOfVehicle(clsCurrentDb& db, qint64 vehicleId);
std::optional<qint64> currentBranchOfPlate(clsCurrentDb& db, const QString& plate);
// Sets a new car's home and current branch (the row the database made for it). Throws DbError.
void placeNewVehicle(clsCurrentDb& db, qint64 vehicleId, qint64 branchId);
