// Where things are on the sheet: a day's x, the line at a y, the bar under a point or on a day.
#include "rental/booking_sheet_view.h"

#include <QScrollBar>
#include <algorithm>

using namespace rental;

double BookingSheetView::dayWidth() const
{
    return std::max(8.0, static_cast<double>(viewport()->width() - kNameWidth) / m_days);
}

double BookingSheetView::xOf(qint64 key) const
{
    return kNameWidth + static_cast<double>(key - m_firstKey) / 86400.0 * dayWidth();
}

qint64 BookingSheetView::dayKey(const QDate& day) const
{
    return m_firstKey + m_first.daysTo(day) * 86400;
}

int BookingSheetView::lineAt(int y) const
{
    if (y < kHeaderHeight)
        return -1;
    const int line = (y - kHeaderHeight + verticalScrollBar()->value()) / kRowHeight;
    return line < static_cast<int>(m_lines.size()) ? line : -1;
}

std::optional<QDate> BookingSheetView::dayAt(int x) const
{
    if (x < kNameWidth)
        return std::nullopt;
    const int day = static_cast<int>((x - kNameWidth) / dayWidth());
    if (day >= m_days)
        return std::nullopt;
    return m_first.addDays(day);
}

int BookingSheetView::lineOfVehicle(int vehicle) const
{
    for (int i = 0; i < static_cast<int>(m_lines.size()); ++i) {
        if (m_lines[i].vehicle == vehicle)
            return i;
    }
    return -1;
}

template <typename Covers> const SheetBar* BookingSheetView::topBar(int vehicle, Covers covers) const
{
    if (vehicle < 0)
        return nullptr;
    const auto it = m_bars.constFind(m_vehicles[vehicle].plate);
    if (it == m_bars.constEnd())
        return nullptr;
    // The last painted is on top.
    for (auto bar = it->rbegin(); bar != it->rend(); ++bar) {
        if (covers(*bar))
            return &*bar;
    }
    return nullptr;
}

const SheetBar* BookingSheetView::barAt(int vehicle, const QPoint& pos) const
{
    return topBar(vehicle, [&](const SheetBar& bar) { return pos.x() >= xOf(bar.from) && pos.x() < xOf(bar.to); });
}

const SheetBar* BookingSheetView::barOnDay(int vehicle, const QDate& day) const
{
    return topBar(vehicle,
                  [&](const SheetBar& bar) { return bar.from < dayKey(day.addDays(1)) && dayKey(day) < bar.to; });
}

bool BookingSheetView::daysFree(int vehicle, const QDate& first, const QDate& last) const
{
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        const SheetBar* bar = barOnDay(vehicle, d);
        if (bar && bar->kind != BarKind::Returned)
            return false;
    }
    return true;
}
