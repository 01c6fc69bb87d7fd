#pragma once
// The table of failed sign-ins: one row per typed user name and workstation, and one per name
// over every workstation (kEveryWorkstation). Names that exist and names that do not are counted
// alike, so that the wait tells nothing about which exist.
#include "data/engine.h"

#include <QString>

inline constexpr const char* kSignInFailuresTable = "登录失败";
// The workstation column's value on the row that counts a name's failures everywhere.
inline constexpr const char* kEveryWorkstation = "*";

// The table as a database before version 6 has it (one row per name), ending in ";\n".
QString signInFailuresTableDdl(EngineKind engine);
// Brings that table to counts per name and workstation: the workstation column joins the key,
// and the rows counted before become the names' counts over every workstation.
QString signInFailuresPerWorkstationScript(EngineKind engine);
