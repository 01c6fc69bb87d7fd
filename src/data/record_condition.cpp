#include "data/record_condition.h"

#include <QRegularExpression>

std::optional<qint64> parseRecordCondition(const QString& condition)
{
    static const QRegularExpression form(QStringLiteral("^\\s*ID\\s*=\\s*([0-9]{1,18})\\s*$"));
    const QRegularExpressionMatch match = form.match(condition);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLongLong();
}
