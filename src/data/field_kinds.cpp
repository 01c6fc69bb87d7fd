#include "data/field_kinds.h"

#include "common/utilities.h"

#include "data/db_error.h"

#include <QDateTime>
#include <cmath>

std::optional<FieldKind> kindFromDeclaredType(const QString& declared)
{
    const QString t = declared.trimmed().toUpper();
    if (t.isEmpty())
        return std::nullopt;
    if (t.contains(QLatin1String("LONGTEXT")) || t.contains(QLatin1String("MEMO")) ||
        t.contains(QLatin1String("BLOB")) || t.contains(QLatin1String("BOOL")))
        return FieldKind::Other;
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME")))
        return FieldKind::Date;
    if (t.contains(QLatin1String("INT")) || t.contains(QLatin1String("NUM")) || t.contains(QLatin1String("REAL")) ||
        t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DEC")) ||
        t.contains(QLatin1String("MONEY")) || t.contains(QLatin1String("CURRENCY")))
        return FieldKind::Number;
    return FieldKind::Text;
}

QString boundText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return formatDateTime(value.toDateTime());
    case QMetaType::QDate:
        return formatDateTime(QDateTime(value.toDate(), QTime(0, 0)));
    default:
        return value.toString();
    }
}

QString storableText(const QVariant& value)
{
    QString text = boundText(value);
    if (text.contains(QChar(u'\0')))
        throw DbError(QStringLiteral("文字里有空字符 (NUL), 数据库无法原样保存, 未保存。"));
    return text;
}

double storableNumber(double value)
{
    if (!std::isfinite(value))
        throw DbError(QStringLiteral("数字超出了可以保存的范围, 未保存。"));
    return value;
}
