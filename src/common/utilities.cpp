#include "common/utilities.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>

bool IsNumberText(const QString& value)
{
    static const QString allowed = QStringLiteral("0123456789.-+");
    for (QChar c : value) {
        if (!allowed.contains(c))
            return false;
    }
    return true;
}

short ToInteger(const QVariant& value)
{
    bool ok = false;
    double number = 0;
    if (value.typeId() == QMetaType::QString) {
        number = value.toString().trimmed().toDouble(&ok);
    } else if (value.isValid() && !value.isNull()) {
        number = value.toDouble(&ok);
    }
    if (!ok || !std::isfinite(number))
        return 0;
    std::fesetround(FE_TONEAREST);
    double rounded = std::nearbyint(number); // ties to even
    if (rounded < -32768 || rounded > 32767)
        return 0;
    return static_cast<short>(rounded);
}

namespace {
std::function<QDateTime()>& clockFunction()
{
    static std::function<QDateTime()> clock;
    return clock;
}
} // namespace

QDateTime currentDateTime()
{
    if (clockFunction())
        return clockFunction()();
    QDateTime now = QDateTime::currentDateTime();
    return now.addMSecs(-now.time().msec());
}

std::function<QDateTime()> setClock(std::function<QDateTime()> clock)
{
    std::function<QDateTime()> previous = std::move(clockFunction());
    clockFunction() = std::move(clock);
    return previous;
}

QString GetTimeStampNo()
{
    return GetTimeStampNo(currentDateTime());
}

QString GetTimeStampNo(const QDateTime& now)
{
    return now.toString(QStringLiteral("yyyyMMddhhmmss")) + QString::number(now.date().month()) +
           QString::number(now.time().second());
}

int CountWeekendDays(const QDate& start, const QDate& end)
{
    const qint64 n = start.daysTo(end);
    const qint64 w = n / 7; // truncated toward zero
    const qint64 r = n - 7 * w;
    const int d = end.dayOfWeek() % 7 + 1; // Sunday 1 ... Saturday 7
    qint64 count = 2 * w;
    if (d <= r + 1)
        ++count;
    if (d <= r)
        ++count;
    return static_cast<int>(count);
}

QString plainNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (value == 0)
        return QStringLiteral("0");
    // Fifteen significant digits in scientific form, then the point moved by hand.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    const char* text = buffer;
    bool negative = false;
    if (*text == '-') {
        negative = true;
        ++text;
    }
    std::string digits;
    const char* p = text;
    for (; *p && *p != 'e'; ++p) {
        if (*p != '.')
            digits.push_back(*p);
    }
    const int exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out;
    const int pointAt = exponent + 1; // digits before the decimal point
    if (pointAt <= 0) {
        out = "0." + std::string(static_cast<size_t>(-pointAt), '0') + digits;
    } else if (pointAt >= static_cast<int>(digits.size())) {
        out = digits + std::string(static_cast<size_t>(pointAt) - digits.size(), '0');
    } else {
        out = digits.substr(0, static_cast<size_t>(pointAt)) + "." + digits.substr(static_cast<size_t>(pointAt));
    }
    if (negative)
        out.insert(out.begin(), '-');
    return QString::fromLatin1(out.c_str());
}

QString formatDateTime(const QDateTime& value)
{
    return value.toString(QString::fromLatin1(kDateTimeFormat));
}

QDateTime parseDateTime(const QString& text)
{
    QDateTime parsed = QDateTime::fromString(text.trimmed(), QString::fromLatin1(kDateTimeFormat));
    if (!parsed.isValid()) {
        const QDate day = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
        if (day.isValid())
            parsed = QDateTime(day, QTime(0, 0));
    }
    return parsed;
}
