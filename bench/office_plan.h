#pragma once
// One planned contract of the benchmark's office, its times in seconds from the first day of
// the ten years, and where it went out and came back in a chain of branches.
#include <QtGlobal>

// How a contract was agreed: daily (most), weekly or monthly, and for how many of them.
struct Terms
{
    int mode = 0; // 0 daily, 1 weekly, 2 monthly
    int units = 1;
};

constexpr qint64 kHour = 3600;
constexpr qint64 kDay = 24 * kHour;
constexpr qint64 kLongestLate = 5 * kHour;

// The longest a contract of these terms keeps its car: up to its planned return (a month
// counted as 31 days), or five hours later when it comes back late.
inline qint64 longestHold(const Terms& t)
{
    const qint64 days = t.mode == 0 ? t.units : (t.mode == 1 ? 7 * t.units : 31 * t.units);
    return days * kDay + kLongestLate;
}

struct Planned
{
    qint64 from = 0, to = 0, back = -1; // back: -1 while the car is out
    int vehicle = 0;
    Terms terms;
    int late = 0; // whole hours over
    // Branches by their number from 0 (a single office: all 0); actual is -1 while out.
    short pickup = 0, agreed = 0, actual = 0;
    float oneWayFee = 0; // the one-way fee agreed (open) or charged (returned)
};
