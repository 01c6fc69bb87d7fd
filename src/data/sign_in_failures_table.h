#pragma once
// The table of failed sign-ins, one row per typed user name (names that exist and names that do
// not alike, so that the wait tells nothing about which exist).
// Its columns are described with the other tables (schema.cpp).
inline constexpr const char* kSignInFailuresTable = "登录失败";
