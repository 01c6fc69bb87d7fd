#pragma once
// Pieces the two rental windows build their forms from.
#include <QDateTime>
#include <QString>

class QGridLayout;
class QPushButton;
class QWidget;
class DateTimePicker;

namespace rental {

// Puts the label and its field into the grid at one of two label-field columns.
void addField(QGridLayout* grid, int row, int column, const QString& label, QWidget* field);

// The picker's value to the second: what is stored and what the rent is computed from.
QDateTime pickerValue(const DateTimePicker* picker);

// A record set's date or, for a null, nothing changed.
void setPicker(DateTimePicker* picker, const QDateTime& value);

} // namespace rental
