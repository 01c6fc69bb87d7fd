#include "data/value_checks.h"

#include <cmath>
#include <cstdlib>

namespace {
// The number the text reads as, the way the database reads it; nothing when it is no number.
std::optional<double> readNumber(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    if (bytes.isEmpty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(bytes.constData(), &end);
    if (end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}
} // namespace

std::optional<QString> unstorableValue(const QString& fieldName, const QString& text, bool number)
{
    if (text.contains(QChar(u'\0')))
        return QStringLiteral("%1 里有空字符 (NUL), 无法照原样保存, 请删去它!").arg(fieldName);
    if (number) {
        const std::optional<double> value = readNumber(text);
        if (value && !std::isfinite(*value))
            return QStringLiteral("%1 的数字太大, 无法照原样保存!").arg(fieldName);
    }
    return std::nullopt;
}
