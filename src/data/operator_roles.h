#pragma once
// What each operator may do (操作员权限): 店员 rent out, settle, book and keep customers; 店长
// also keep the vehicles, rates, member types, garage places, insurers and dealers, delete
// records, ban customers and move cars between branches; 老板 also keep the operators, the
// branches and the office, and take backups. On a server the server enforces it (see
// server_roles.h); on SQLite the menus follow it.
#include <QString>
#include <optional>

class clsCurrentDb;

enum class OperatorRole
{
    Clerk,   // 店员
    Manager, // 店长
    Boss     // 老板
};

QString roleWord(OperatorRole role);
std::optional<OperatorRole> roleFromWord(const QString& word);
// Whether an operator of role may do what one of `needed` may.
inline bool mayDo(OperatorRole role, OperatorRole needed)
{
    return static_cast<int>(role) >= static_cast<int>(needed);
}

// The role of the operator with that key; 店员 when the table has no row for him. Throws DbError.
OperatorRole operatorRole(clsCurrentDb& db, qint64 adminId);

// Sets an operator's password on a server whose operators are login roles (the 老板's right):
// the server is given its SCRAM verifier, made here. Throws DbError.
void setServerPassword(clsCurrentDb& db, qint64 adminId, const QString& password);
// Whether the database checks the operators' passwords itself (a server set up with the
// operators' login roles), so that 密码 holds nothing.
bool serverChecksPasswords(clsCurrentDb& db);
