#pragma once
// Who did what: one row per stored change (a contract rented out, saved, deleted or settled; a
// record added, saved or deleted in an editor; a sign-in, accepted or refused), written inside
// the change's own transaction, so that a change that is undone leaves no row and a row never
// stands for a change that did not happen. The database refuses to change or delete a row.
#include "data/engine.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

class clsCurrentDb;

namespace actionlog {
inline const QString table = QStringLiteral("操作日志");
inline const QString at = QStringLiteral("时间");
inline const QString administrator = QStringLiteral("管理员");
inline const QString workstation = QStringLiteral("工作站");
inline const QString tableName = QStringLiteral("表名");
inline const QString recordId = QStringLiteral("记录ID");
inline const QString action = QStringLiteral("操作");
inline const QString changes = QStringLiteral("修改内容");

// The words stored in the action column.
inline const QString added = QStringLiteral("添加");
inline const QString saved = QStringLiteral("保存");
inline const QString deleted = QStringLiteral("删除");
inline const QString rentedOut = QStringLiteral("租车");
inline const QString settled = QStringLiteral("还车");
inline const QString signedIn = QStringLiteral("登录成功");
inline const QString signInRefused = QStringLiteral("登录失败");
} // namespace actionlog

// One record's columns as stored, in table order: name and text (empty for null).
using RowTexts = std::vector<std::pair<QString, QString>>;

// The record's columns but its key; empty when there is no such record. Throws DbError.
RowTexts readRowTexts(clsCurrentDb& db, const QString& table, qint64 id);

// The columns whose text differs, one `列: "旧" -> "新"` each, joined by "; ". A missing
// record counts as every column empty. A password column says only that it changed.
QString describeChanges(const RowTexts& before, const RowTexts& after);

struct ActionLogEntry
{
    QString table;
    std::optional<qint64> recordId;
    QString action;
    QString changes;
    // Empty: the signed-in administrator (gUserName).
    QString administrator;
};

// Adds the row, stamped with the workstation's clock and host name. Call it inside the
// change's transaction. Throws DbError.
void writeActionLog(clsCurrentDb& db, const ActionLogEntry& entry);

// The usual case: the record read before and after the change; the row is written with what
// changed. Throws DbError.
void logRecordChange(clsCurrentDb& db, const QString& table, qint64 id, const QString& action, const RowTexts& before,
                     const RowTexts& after);
