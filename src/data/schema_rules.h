#pragma once
// The rules that keep the contracts whole, as triggers and one index of the database itself:
// one open contract per vehicle and its state "使用中" kept in step with it, no delete of a
// vehicle, customer or member type still in use, renames carried over to the rows that name
// the renamed row by its text.
#include "data/engine.h"

#include <QString>

QString contractRulesScript(EngineKind engine);
