#include "common/amounts.h"

#include "common/utilities.h"

#include <QRegularExpression>
#include <cmath>

std::optional<double> readAmount(const QString& text)
{
    // Digits with at most one point and an optional sign: what IsNumberText lets through and
    // is really a number.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

int compareAmounts(double a, double b)
{
    if (a == b || plainNumber(a) == plainNumber(b))
        return 0;
    return a < b ? -1 : 1;
}
