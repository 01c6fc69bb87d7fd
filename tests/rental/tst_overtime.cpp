// The suggested overtime: only the hours the rent over the actual period does not already pay
// for, counted from the start plus the units each mode charges, whatever return was planned:
// same-day plans, early returns, month ends and year ends.
#include "rental/core/overtime.h"

#include <QTest>

using rental::RentalMode;

Q_DECLARE_METATYPE(rental::RentalMode)

namespace {
QDateTime at(int y, int m, int d, int h, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}
} // namespace

class TestOvertime : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void suggestion_data()
    {
        QTest::addColumn<RentalMode>("mode");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("planned");
        QTest::addColumn<QDateTime>("actual");
        QTest::addColumn<int>("hours");
        const RentalMode d = RentalMode::Daily, w = RentalMode::Weekly, m = RentalMode::Monthly;
        // Worked by hand: paid until = start + units charged over start..actual (days by date
        // difference, weeks by Sundays passed, months by month numbers, at least 1), at the
        // start's clock time; the hours are the whole ones from there to the actual return.
        //
        // Saturday 2024-03-02 09:00, one day charged, paid until Sunday 09:00: the plan does not
        // move it, so the same-day plan costs what the next-morning plan costs.
        const QDateTime sat = at(2024, 3, 2, 9);
        QTest::newRow("day: same-day plan, back next evening")
            << d << sat << at(2024, 3, 2, 18) << at(2024, 3, 3, 20) << 11;
        QTest::newRow("day: next-morning plan, back next evening")
            << d << sat << at(2024, 3, 3, 9) << at(2024, 3, 3, 20) << 11;
        QTest::newRow("day: same-day plan, back that night")
            << d << sat << at(2024, 3, 2, 18) << at(2024, 3, 2, 23) << 0;
        QTest::newRow("day: out at 23:00, back 23:30 next day")
            << d << at(2024, 3, 1, 23) << at(2024, 3, 2, 9) << at(2024, 3, 2, 23, 30) << 0;
        // Friday 2024-03-01 09:00 out, planned back Monday 03-04 09:00.
        const QDateTime fri = at(2024, 3, 1, 9), mon = at(2024, 3, 4, 9);
        QTest::newRow("day: Wed 12:30, five days paid to Wed 09:00") << d << fri << mon << at(2024, 3, 6, 12, 30) << 3;
        QTest::newRow("day: Tue 08:00, within the fourth day") << d << fri << mon << at(2024, 3, 5, 8) << 0;
        QTest::newRow("day: Mon 12:30") << d << fri << mon << at(2024, 3, 4, 12, 30) << 3;
        QTest::newRow("day: on time") << d << fri << mon << mon << 0;
        QTest::newRow("day: early, within the days charged") << d << fri << mon << at(2024, 3, 3, 8) << 0;
        QTest::newRow("day: early, past the days charged") << d << fri << mon << at(2024, 3, 3, 10, 30) << 1;
        QTest::newRow("day: over the year end")
            << d << at(2024, 12, 29, 10) << at(2024, 12, 31, 10) << at(2025, 1, 2, 11, 15) << 1;
        QTest::newRow("day: over February's end, leap year")
            << d << at(2024, 2, 27, 10) << at(2024, 2, 28, 10) << at(2024, 3, 1, 12) << 2;
        // Weeks count the Sundays passed; each pays seven days from the start.
        const QDateTime wmon = at(2024, 3, 4, 9), wplanned = at(2024, 3, 11, 9);
        QTest::newRow("week: one Sunday passed, paid to Mon 11th")
            << w << wmon << wplanned << at(2024, 3, 13, 12, 30) << 51;
        QTest::newRow("week: two Sundays, an hour over") << w << wmon << wplanned << at(2024, 3, 18, 10) << 1;
        QTest::newRow("week: two Sundays, within them") << w << wmon << wplanned << at(2024, 3, 17, 10) << 0;
        QTest::newRow("week: same-week plan, back Saturday")
            << w << wmon << at(2024, 3, 6, 9) << at(2024, 3, 9, 12) << 0;
        QTest::newRow("week: over the year end")
            << w << at(2024, 12, 23, 9) << at(2024, 12, 30, 9) << at(2025, 1, 6, 12) << 3;
        // Months count the month numbers passed; a month end moves to the shorter month's end.
        QTest::newRow("month: January 31, two months to March 31")
            << m << at(2024, 1, 31, 10) << at(2024, 2, 29, 10) << at(2024, 3, 31, 12) << 2;
        QTest::newRow("month: January 31, one month to February 29")
            << m << at(2024, 1, 31, 10) << at(2024, 2, 10, 10) << at(2024, 2, 29, 12, 59) << 2;
        QTest::newRow("month: over the year end, two months to January 30")
            << m << at(2024, 11, 30, 10) << at(2024, 12, 31, 10) << at(2025, 1, 31, 10, 30) << 24;
        QTest::newRow("month: over the year end, one month")
            << m << at(2024, 12, 15, 10) << at(2025, 1, 10, 10) << at(2025, 1, 16, 10) << 24;
        QTest::newRow("month: past a shorter plan, within the month")
            << m << at(2024, 5, 2, 10) << at(2024, 5, 20, 10) << at(2024, 5, 21, 12) << 0;
        QTest::newRow("month: two months to the hour")
            << m << at(2023, 12, 1, 10) << at(2023, 12, 31, 10) << at(2024, 2, 1, 10) << 0;
        QTest::newRow("unknown mode: every hour late")
            << RentalMode::Unknown << fri << mon << at(2024, 3, 6, 12, 30) << 51;
    }
    void suggestion()
    {
        QFETCH(RentalMode, mode);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, planned);
        QFETCH(QDateTime, actual);
        QFETCH(int, hours);
        QCOMPARE(rental::suggestedOvertimeHours(mode, start, planned, actual), hours);
    }
};

QTEST_GUILESS_MAIN(TestOvertime)
#include "tst_overtime.moc"
