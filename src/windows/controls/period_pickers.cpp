#include "windows/controls/period_pickers.h"

#include "windows/controls/date_time_picker.h"

PeriodPickers::PeriodPickers(DateTimePicker* start, DateTimePicker* end, QObject* parent)
    : QObject(parent), m_start(start), m_end(end)
{
    if (const qint64 seconds = start->Value().secsTo(end->Value()); seconds > 0)
        m_seconds = seconds;
    connect(start, &QDateTimeEdit::dateTimeChanged, this, &PeriodPickers::startMoved);
    connect(end, &QDateTimeEdit::dateTimeChanged, this, &PeriodPickers::endMoved);
}

void PeriodPickers::startMoved()
{
    if (m_start->Value() < m_end->Value())
        return;
    m_following = true;
    m_end->setValue(m_start->Value().addSecs(m_seconds));
    m_following = false;
}

void PeriodPickers::endMoved()
{
    if (m_following)
        return;
    if (const qint64 seconds = m_start->Value().secsTo(m_end->Value()); seconds > 0)
        m_seconds = seconds;
}
