#pragma once
// The date-and-time field of the rental windows: "yyyy-MM-dd hh:mm:ss" with a calendar to pick
// the day from. Tab leaves the field in one press, like every other field; the sections (year
// to second) are reached with the arrow keys. The value can be typed as it is shown, separators
// and all ("2028-02-07 10:30:00"), or as its digits alone.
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
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // A separator typed: passed over, or on to the next section, never out of the field.
    void separatorTyped(QChar typed);
};
