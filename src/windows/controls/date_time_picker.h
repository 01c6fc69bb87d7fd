#pragma once
// The date-and-time field of the rental windows: "yyyy-MM-dd hh:mm:ss" with a calendar to pick
// the day from. Tab leaves the field in one press, like every other field; the sections (year
// to second) are reached with the arrow keys.
#include <QDateTimeEdit>

class DateTimePicker : public QDateTimeEdit
{
    Q_OBJECT

public:
    explicit DateTimePicker(QWidget* parent = nullptr);

    // The shown value (named as the hosts read it).
    QDateTime Value() const { return dateTime(); }
    void setValue(const QDateTime& value) { setDateTime(value); }

protected:
    bool focusNextPrevChild(bool next) override;
};
