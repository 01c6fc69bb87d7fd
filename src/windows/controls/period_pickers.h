#pragma once
// A period picked in two date-and-time fields, a pick-up and a return: when the pick-up moves,
// typed or picked from the calendar, to where the return is no longer after it, the return
// follows it, keeping the period last set (a day until a return after the pick-up is set). A
// return still after the pick-up stays where it is: a booked return stays booked when the
// pick-up is moved to the moment of the hand-over. A return set before the pick-up leaves the
// period as it was; the window refuses that return when it is stored.
#include <QObject>

class DateTimePicker;

class PeriodPickers final : public QObject
{
    Q_OBJECT

public:
    PeriodPickers(DateTimePicker* start, DateTimePicker* end, QObject* parent);

private:
    void startMoved();
    void endMoved();

    DateTimePicker* m_start;
    DateTimePicker* m_end;
    qint64 m_seconds = 24 * 60 * 60;
    bool m_following = false;
};
