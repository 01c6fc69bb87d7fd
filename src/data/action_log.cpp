#include "data/action_log.h"

#include "common/utilities.h"
#include "data/session.h"

#include <QSysInfo>

namespace {

QString quotedName(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// One line per change, whatever the value holds.
QString shown(const QString& value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\') + QString(c);
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    out += QLatin1Char('"');
    return out;
}

// Neither a password nor its hash is ever written into the log.
bool isSecret(const QString& column)
{
    return column == QStringLiteral("密码");
}

QString textOf(const RowTexts& row, const QString& column)
{
    for (const auto& [name, text] : row) {
        if (name == column)
            return text;
    }
    return QString();
}

} // namespace

RowTexts readRowTexts(clsCurrentDb& db, const QString& table, qint64 id)
{
    const RecordSet rs =
        db.OpenRecordset(QStringLiteral("select * from %1 where \"ID\"=?").arg(quotedName(table)), {id});
    RowTexts row;
    if (rs.RecordCount() == 0)
        return row;
    for (int c = 0; c < rs.fieldCount(); ++c) {
        const QString name = rs.field(c).name;
        if (name == QStringLiteral("ID"))
            continue;
        row.emplace_back(name, rs.isNull(0, c) ? QString() : rs.text(0, c));
    }
    return row;
}

QString describeChanges(const RowTexts& before, const RowTexts& after)
{
    // The columns of whichever reading has them: both have the same, or one is missing.
    const RowTexts& columns = after.empty() ? before : after;
    QStringList parts;
    for (const auto& [column, unused] : columns) {
        Q_UNUSED(unused)
        const QString old = textOf(before, column);
        const QString now = textOf(after, column);
        if (old == now)
            continue;
        if (isSecret(column))
            parts << column + QStringLiteral(": (已修改)");
        else
            parts << column + QStringLiteral(": ") + shown(old) + QStringLiteral(" -> ") + shown(now);
    }
    return parts.join(QStringLiteral("; "));
}

void writeActionLog(clsCurrentDb& db, const ActionLogEntry& entry)
{
    const QString who = entry.administrator.isEmpty() ? gUserName : entry.administrator;
    db.ExeSql(QStringLiteral("insert into \"操作日志\" (\"时间\",\"管理员\",\"工作站\",\"表名\",\"记录ID\",\"操作\","
                             "\"修改内容\") values (?,?,?,?,?,?,?)"),
              {currentDateTime(), who, QSysInfo::machineHostName(), entry.table,
               entry.recordId ? QVariant(*entry.recordId) : QVariant(), entry.action, entry.changes});
}

void logRecordChange(clsCurrentDb& db, const QString& table, qint64 id, const QString& action, const RowTexts& before,
                     const RowTexts& after)
{
    writeActionLog(db, ActionLogEntry{table, id, action, describeChanges(before, after), QString()});
}
