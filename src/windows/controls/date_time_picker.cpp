#include "windows/controls/date_time_picker.h"

#include "common/utilities.h"

#include <QKeyEvent>
#include <QLineEdit>

DateTimePicker::DateTimePicker(QWidget* parent) : QDateTimeEdit(parent)
{
    setDisplayFormat(QString::fromLatin1(kDateTimeFormat));
    setCalendarPopup(true);
    setDateTime(currentDateTime());
}

void DateTimePicker::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    const bool plain = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if (plain && typed.size() == 1 && !typed.at(0).isLetterOrNumber() && displayFormat().contains(typed.at(0))) {
        event->accept();
        separatorTyped(typed.at(0));
        return;
    }
    QDateTimeEdit::keyPressEvent(event);
}

void DateTimePicker::separatorTyped(QChar typed)
{
    // A full section moves on to the next by itself ("2028" to the month): the separator typed
    // after it is the one already passed. A section typed short ("2028-2-7") moves on at its
    // separator. Left to itself, the field would move on at every separator, once more after a
    // full section, and out of the field after the last.
    const QLineEdit* edit = lineEdit();
    const QString text = edit->text();
    const int from = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    if (from > 0 && text.at(from - 1) == typed)
        return;
    const int to = edit->hasSelectedText() ? from + static_cast<int>(edit->selectedText().size()) : from;
    int next = to;
    while (next < text.size() && text.at(next).isDigit())
        ++next;
    if (next < text.size() && text.at(next) == typed && currentSectionIndex() + 1 < sectionCount())
        QDateTimeEdit::focusNextPrevChild(true);
}

bool DateTimePicker::focusNextPrevChild(bool next)
{
    // QDateTimeEdit walks its sections here; the widget's own chain moves to the next field.
    return QAbstractSpinBox::focusNextPrevChild(next);
}
