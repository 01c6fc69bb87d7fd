#pragma once
// The tables, views and indexes of the database, for each engine. The tables and their columns
// are the same on both; only the column types and the checks differ.
#include "data/engine.h"

#include <QString>

QString schemaScript(EngineKind engine);

// The SQL expression of the text that names one customer ("name idcard #ID"), over the
// customer row called row (a table alias, or NEW and OLD in a trigger). Contracts store it.
QString customerTextOf(const QString& row);
