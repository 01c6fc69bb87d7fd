#pragma once
// 查找空闲车辆: which cars of a type are free over a period, with their rates; one of them is
// booked from the list (the reservation editor opens with the car and the period).
#include <QDateTime>
#include <QDialog>

class QComboBox;
class QTableWidget;
class DateTimePicker;

class FreeCarsWindow final : public QDialog
{
    Q_OBJECT

public:
    // type: the one chosen at first (empty: all); the period to start from.
    FreeCarsWindow(const QString& type, const QDateTime& from, const QDateTime& to, QWidget* parent = nullptr);

    // Lists the free cars for the type and period in the fields; a failure is told.
    void find();
    // Books the car of the current row for the period (the reservation editor, preset).
    void bookCurrent();
    int rowCount() const;

private:
    QComboBox* m_type = nullptr;      // cboType
    DateTimePicker* m_from = nullptr; // Text6
    DateTimePicker* m_to = nullptr;   // Text7
    QTableWidget* m_grid = nullptr;   // DG
};
