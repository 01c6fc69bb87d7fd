// The mouse and the keys on the sheet: the current cell, dragging out a booking, opening a bar.
#include "rental/booking_sheet_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

using namespace rental;

void BookingSheetView::mousePressEvent(QMouseEvent* event)
{
    const int line = lineAt(event->position().toPoint().y());
    const std::optional<QDate> day = dayAt(event->position().toPoint().x());
    if (line < 0 || !day || m_lines[line].vehicle < 0)
        return;
    m_currentVehicle = m_lines[line].vehicle;
    m_currentDay = *day;
    if (event->button() == Qt::LeftButton && !barAt(m_currentVehicle, event->position().toPoint())) {
        m_dragVehicle = m_currentVehicle;
        m_dragFrom = m_dragTo = *day;
    }
    viewport()->update();
}

void BookingSheetView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragVehicle < 0)
        return;
    if (const std::optional<QDate> day = dayAt(event->position().toPoint().x()); day && *day != m_dragTo) {
        m_dragTo = *day;
        viewport()->update();
    }
}

void BookingSheetView::mouseReleaseEvent(QMouseEvent* event)
{
    Q_UNUSED(event)
    if (m_dragVehicle < 0)
        return;
    const int vehicle = m_dragVehicle;
    const QDate a = std::min(m_dragFrom, m_dragTo);
    const QDate b = std::max(m_dragFrom, m_dragTo);
    m_dragVehicle = -1;
    m_dragFrom = m_dragTo = QDate();
    viewport()->update();
    // A click is no drag; a drag over a bar books nothing.
    if (a != b && daysFree(vehicle, a, b))
        Q_EMIT bookingAsked(m_vehicles[vehicle].plate, a, b);
}

void BookingSheetView::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_dragVehicle = -1;
    const int line = lineAt(event->position().toPoint().y());
    if (line < 0)
        return;
    if (const SheetBar* bar = barAt(m_lines[line].vehicle, event->position().toPoint()))
        Q_EMIT barOpened(*bar);
}

void BookingSheetView::moveCurrent(int lines, int days)
{
    if (m_vehicles.empty())
        return;
    if (lines != 0) {
        int next = std::clamp(m_currentVehicle + lines, 0, static_cast<int>(m_vehicles.size()) - 1);
        m_currentVehicle = next;
        const int y = lineOfVehicle(next) * kRowHeight;
        const int shown = viewport()->height() - kHeaderHeight;
        if (y < verticalScrollBar()->value())
            verticalScrollBar()->setValue(y);
        else if (y + kRowHeight > verticalScrollBar()->value() + shown)
            verticalScrollBar()->setValue(y + kRowHeight - shown);
    }
    if (days != 0) {
        m_currentDay = m_currentDay.addDays(days);
        // Leaving the days shown scrolls across.
        if (m_currentDay < m_first)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() -
                                            static_cast<int>(m_currentDay.daysTo(m_first)));
        else if (m_currentDay >= m_first.addDays(m_days))
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                            static_cast<int>(m_first.addDays(m_days - 1).daysTo(m_currentDay)));
    }
    viewport()->update();
}

void BookingSheetView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        moveCurrent(-1, 0);
        return;
    case Qt::Key_Down:
        moveCurrent(1, 0);
        return;
    case Qt::Key_Left:
        moveCurrent(0, -1);
        return;
    case Qt::Key_Right:
        moveCurrent(0, 1);
        return;
    case Qt::Key_PageUp:
        moveCurrent(-std::max(1, (viewport()->height() - kHeaderHeight) / kRowHeight), 0);
        return;
    case Qt::Key_PageDown:
        moveCurrent(std::max(1, (viewport()->height() - kHeaderHeight) / kRowHeight), 0);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_currentVehicle < 0)
            return;
        if (const SheetBar* bar = barOnDay(m_currentVehicle, m_currentDay); bar && bar->kind != BarKind::Repair)
            Q_EMIT barOpened(*bar);
        else if (!bar)
            Q_EMIT bookingAsked(m_vehicles[m_currentVehicle].plate, m_currentDay, m_currentDay);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}
