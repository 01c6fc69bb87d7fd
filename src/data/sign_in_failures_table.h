#pragma once
// The table of failed sign-ins, one row per typed user name (names that exist and names that do
// not alike, so that the wait tells nothing about which exist).
#include "data/engine.h"

#include <QString>

inline constexpr const char* kSignInFailuresTable = "登录失败";

// Its CREATE TABLE statement, ending in ";\n".
QString signInFailuresTableDdl(EngineKind engine);
