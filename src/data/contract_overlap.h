#pragma once
// A car is never on two contracts at once: for each car, the returned contracts' periods
// [租车时间, 归还日期) and the open contract's [租车时间, ∞) do not overlap (one may start the
// moment the other came back). Triggers refuse a contract or a settlement that would overlap
// another of the same car, on both engines (schema_rules_contracts.cpp); on PostgreSQL an exclusion
// constraint is the last word besides, where btree_gist can be made.
#include "data/engine.h"

#include <QString>

class clsCurrentDb;

namespace overlap {
inline const QString message = QStringLiteral("该车在这段时间已有另一份合同, 两份合同的租期不能重叠!");
inline const QString constraintName = QStringLiteral("ex汽车租赁信息_不重叠");

// The end of a row's period (r: its columns' prefix, "NEW.", "k." or none): null for the open contract (it runs on),
// the return for a returned one (its start when it has none, so that it covers nothing).
QString periodEnd(const QString& r);
// Whether a row has a period at all: a start, the state of a contract, and a car.
QString hasPeriod(const QString& r);
// The last contract of NEW's car that went out before NEW's period ends, other than NEW, with
// its number ("合同编号"), start ("租车时间") and period end ("e"): the only one that can overlap
// NEW when no two others do. A SELECT; engine-neutral but for IS DISTINCT FROM.
QString lastBeforeEnd();
// The same over the plate, the ID and the period end given (SQL expressions or parameters).
QString lastBeforeEnd(const QString& plate, const QString& id, const QString& end);
// Stored contracts that overlap the next contract of their car, in the order of the cars: number,
// ID, plate, start, end ("未还" for the open one), and the same of the next contract.
QString storedOverlapsQuery();
} // namespace overlap

// PostgreSQL: the exclusion constraint, where btree_gist is there and no stored contracts overlap
// (those are listed by the check, and the triggers guard every change meanwhile). Throws DbError.
void addContractExclusion(clsCurrentDb& db);
// The statement that makes that constraint.
QString contractExclusionStatement();
