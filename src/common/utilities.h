#pragma once
// Small shared rules that need no window: number texts, the contract number, the weekend count.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

// True when every character is one of "0123456789.-+". Only the characters are examined:
// the empty text, "1.2.3" and "+-" all count as numbers.
bool IsNumberText(const QString& value);

// The value as a 16-bit whole number, halves rounded to the even neighbour; 0 when the value
// is not a number or lies outside -32768..32767.
short ToInteger(const QVariant& value);

// The current date and time as "yyyyMMddhhmmss" followed by the month and the second without
// leading zeros (5 March 2008 14:07:09 gives 2008030514070939).
QString GetTimeStampNo();
// The same text for the given moment.
QString GetTimeStampNo(const QDateTime& at);

// Saturdays and Sundays from start to end, both included, except a Saturday that is the end
// date itself. Negative spans follow the same arithmetic.
int CountWeekendDays(const QDate& start, const QDate& end);

// A number in plain decimal text: at most 15 significant digits, no exponent, no grouping, no
// trailing zeros (0.1 + 0.2 gives "0.3").
QString plainNumber(double value);

// A UTF-8 literal as text: the Chinese names kept in tables of plain C strings.
inline QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Dates are stored and shown as "yyyy-MM-dd hh:mm:ss".
inline constexpr const char* kDateTimeFormat = "yyyy-MM-dd hh:mm:ss";
QString formatDateTime(const QDateTime& value);
QDateTime parseDateTime(const QString& text); // invalid when the text is not such a date

// The clock behind GetTimeStampNo and the "now" of the windows; tests may fix it.
QDateTime currentDateTime();
// Empty: the system clock. Returns the clock it replaces.
std::function<QDateTime()> setClock(std::function<QDateTime()> clock);
