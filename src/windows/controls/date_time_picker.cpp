#include "windows/controls/date_time_picker.h"

#include "common/utilities.h"

DateTimePicker::DateTimePicker(QWidget* parent) : QDateTimeEdit(parent)
{
    setDisplayFormat(QString::fromLatin1(kDateTimeFormat));
    setCalendarPopup(true);
    setDateTime(CurrentDateTime());
}
