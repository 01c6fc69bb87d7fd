#pragma once
// What a chain that could exist keeps, beyond the rules the database holds: each car's
// contracts and transfers, in time order, pass it from branch to branch, so that each goes out
// (or leaves) where the one before left it and none starts while the one before still holds
// the car; and where each car stands now (车辆网点) is where the last of them left it (its
// pick-up branch while it is out, its branch of departure while a transfer of it is 在途).
#include <QStringList>

class clsCurrentDb;

// One line per kind of fault found, with its count; empty when the chain could exist.
QStringList impossibleChain(clsCurrentDb& db);
