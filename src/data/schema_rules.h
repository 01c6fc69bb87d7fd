#pragma once
// The rules that keep the records linked, as triggers, functions and checks of the database
// itself (see schema.h for the rest of the description and how to add to it): every text that
// names another record (a contract's vehicle, customer and mode; a customer's member type; a
// vehicle's insurer, dealer and garage place; a place's vehicle) names one that exists, also
// when two workstations act at once; renames are carried over; one open contract per vehicle
// and its state "使用中" kept in step with it.
#include "data/engine.h"
#include "data/schema.h"

#include <vector>

std::vector<SchemaObject> contractRules(EngineKind engine);
// Rules of older versions under names no longer used.
std::vector<SchemaObject> retiredContractRules(EngineKind engine);
// pg_trigger.tgtype of a trigger made with this moment ("BEFORE INSERT OR UPDATE").
int postgresTriggerType(const QString& moment, bool forEachRow);
