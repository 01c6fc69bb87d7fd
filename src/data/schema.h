#pragma once
// The tables, views and indexes of the database, for each engine. The tables and their columns
// are the same on both; only the column types and the checks differ.
#include "data/engine.h"

#include <QString>

QString schemaScript(EngineKind engine);
