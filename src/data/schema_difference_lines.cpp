#include "data/schema_difference_lines.h"

#include "data/session.h"

namespace schemadiff {

QString typeName(SchemaObjectType type)
{
    switch (type) {
    case SchemaObjectType::Table:
        return QStringLiteral("表");
    case SchemaObjectType::View:
        return QStringLiteral("视图");
    case SchemaObjectType::Index:
        return QStringLiteral("索引");
    case SchemaObjectType::Check:
        return QStringLiteral("约束");
    case SchemaObjectType::Function:
        return QStringLiteral("函数");
    case SchemaObjectType::Trigger:
        return QStringLiteral("触发器");
    case SchemaObjectType::Policy:
        return QStringLiteral("策略");
    }
    return QString();
}

QString missing(const SchemaObject& o)
{
    return QStringLiteral("缺少%1 \"%2\"").arg(typeName(o.type), o.name);
}

QString altered(const SchemaObject& o)
{
    return QStringLiteral("%1 \"%2\" 已被修改").arg(typeName(o.type), o.name);
}

QString keyOf(SchemaObjectType type, const QString& name)
{
    return QString::number(int(type)) + QLatin1Char(':') + name;
}

void compareColumns(clsCurrentDb& db, const SchemaObject& table, const QString& sql, QStringList& lines)
{
    const RecordSet rs = db.OpenRecordset(sql, {table.name});
    QStringList present;
    for (int r = 0; r < rs.RecordCount(); ++r)
        present << rs.text(r, 0);
    for (const QString& column : table.columns) {
        if (!present.contains(column))
            lines << QStringLiteral("表 \"%1\" 缺少列 \"%2\"").arg(table.name, column);
    }
}

} // namespace schemadiff
