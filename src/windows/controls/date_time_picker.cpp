#include "windows/controls/date_time_picker.h"

#include "common/utilities.h"

DateTimePicker::DateTimePicker(QWidget* parent) : QDateTimeEdit(parent)
{
    setDisplayFormat(QString::fromLatin1(kDateTimeFormat));
    setCalendarPopup(true);
    setDateTime(currentDateTime());
}

bool DateTimePicker::focusNextPrevChild(bool next)
{
    // QDateTimeEdit walks its sections here; the widget's own chain moves to the next field.
    return QAbstractSpinBox::focusNextPrevChild(next);
}
