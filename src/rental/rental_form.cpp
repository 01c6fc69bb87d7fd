#include "rental/rental_form.h"

#include "windows/controls/date_time_picker.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace rental {

void addField(QGridLayout* grid, int row, int column, const QString& label, QWidget* field)
{
    auto* caption = new QLabel(label, field->parentWidget());
    caption->setObjectName(QStringLiteral("lbl") + field->objectName());
    caption->setBuddy(field);
    grid->addWidget(caption, row, column * 2, Qt::AlignRight);
    grid->addWidget(field, row, column * 2 + 1);
}

QDateTime pickerValue(const DateTimePicker* picker)
{
    const QDateTime v = picker->Value();
    return v.addMSecs(-v.time().msec());
}

void setPicker(DateTimePicker* picker, const QDateTime& value)
{
    if (value.isValid())
        picker->setValue(value);
}

} // namespace rental
