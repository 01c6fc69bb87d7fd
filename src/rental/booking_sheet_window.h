#pragma once
// frm车辆排期, the booking sheet of the whole fleet: which car is out, booked, in repair or free
// on which day. A type filter, the number of days shown (7, 14, 30 or 90), back, today and
// forward, and a legend of the bar colours. A double-click on a bar opens its contract, its
// settlement or its booking; dragging over free days of a car (or Enter on a free day) opens a
// new booking of that car for those days.
#include "rental/core/booking_sheet_data.h"

#include <QWidget>

class BookingSheetView;
class QCheckBox;
class QComboBox;
class QPushButton;

class BookingSheetWindow final : public QWidget
{
    Q_OBJECT

public:
    explicit BookingSheetWindow(QWidget* parent = nullptr);

    BookingSheetView* view() const { return m_view; }
    // Reads the vehicles and the bars again; a failure is told to the operator.
    void refresh();

private:
    void openBar(const rental::SheetBar& bar);
    void askBooking(const QString& plate, const QDate& first, const QDate& last);
    // "查找空闲车辆(&F)": the free cars of the type shown, one of them booked from the list.
    void findFreeCars();
    void showPeriod(const QDate& first);

    BookingSheetView* m_view = nullptr;
    QComboBox* m_type = nullptr;        // cboType
    QCheckBox* m_allBranches = nullptr; // chkAllBranches, on a chain only
    QComboBox* m_days = nullptr;        // cboDays
    QPushButton* m_close = nullptr;
};
