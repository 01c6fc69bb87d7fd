#pragma once
// The query window's view "vFind": every contract, open and returned, with its vehicle (the
// first by ID with the contract's plate) and its customer (the one whose text the contract
// stores), as joins on indexed keys so that reading it grows with the contracts alone.
#include "data/engine.h"

#include <QString>

// CREATE VIEW "vFind" ... for the engine (one statement, ending in ";\n").
QString findViewSql(EngineKind engine);
// Replaces a database's "vFind" with the current one.
QString replaceFindViewScript(EngineKind engine);
