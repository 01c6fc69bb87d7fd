#pragma once
// What an office that could exist keeps, beyond the rules the database holds: no car on two
// contracts at once (a contract holds its car from its start to the later of its planned and
// its actual return, an open one for good), every return later than its start, nothing settled
// after the office's moment.
#include <QStringList>

class clsCurrentDb;

// One line for each kind of broken contract, with how many; empty when none is. Throws DbError.
QStringList impossibleContracts(clsCurrentDb& db);
