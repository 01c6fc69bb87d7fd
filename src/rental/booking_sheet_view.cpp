// The sheet's data: the vehicles and the period shown, the bars read for them, the free counts,
// and the scrolling that changes the period.
#include "rental/booking_sheet_view.h"

#include "common/utilities.h"
#include "data/session.h"

#include <QScrollBar>
#include <algorithm>

using namespace rental;

namespace {

// How far the sheet scrolls either way from today.
constexpr int kReachDays = 3650;

QDateTime startOf(const QDate& day)
{
    return QDateTime(day, QTime(0, 0));
}

} // namespace

BookingSheetView::BookingSheetView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("sheetView"));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    m_first = currentDateTime().date();
    horizontalScrollBar()->setRange(-kReachDays, kReachDays);
    horizontalScrollBar()->setValue(0);
    horizontalScrollBar()->setPageStep(m_days);
    verticalScrollBar()->setSingleStep(kRowHeight);
}

void BookingSheetView::setVehicles(std::vector<SheetVehicle> vehicles)
{
    m_vehicles = std::move(vehicles);
    m_currentVehicle = m_vehicles.empty() ? -1 : 0;
    if (!m_currentDay.isValid())
        m_currentDay = currentDateTime().date();
    rebuildLines();
    updateScrollBars();
    reload();
}

void BookingSheetView::setPeriod(const QDate& first, int days)
{
    m_days = std::max(1, days);
    horizontalScrollBar()->setPageStep(m_days);
    const int offset = static_cast<int>(currentDateTime().date().daysTo(first));
    m_first = first;
    if (horizontalScrollBar()->value() != offset)
        horizontalScrollBar()->setValue(offset); // reads the bars through scrollContentsBy
    else
        reload();
}

void BookingSheetView::reload()
{
    m_firstKey = RecordSet::dateKeyFrom(startOf(m_first));
    m_bars = sheetBars(gCurrentDb(), startOf(m_first), startOf(m_first.addDays(m_days)), currentDateTime());
    countFree();
    viewport()->update();
}

void BookingSheetView::countFree()
{
    m_freeCounts.assign(m_days, static_cast<int>(m_vehicles.size()));
    std::vector<char> busy(m_days);
    for (const SheetVehicle& v : m_vehicles) {
        const auto it = m_bars.constFind(v.plate);
        if (it == m_bars.constEnd())
            continue;
        std::fill(busy.begin(), busy.end(), 0);
        for (const SheetBar& bar : *it) {
            if (bar.kind == BarKind::Returned)
                continue;
            const qint64 first = std::max<qint64>(0, (bar.from - m_firstKey) / 86400);
            const qint64 last = std::min<qint64>(m_days - 1, (bar.to - 1 - m_firstKey) / 86400);
            for (qint64 d = first; d <= last && bar.to > m_firstKey; ++d)
                busy[d] = 1;
        }
        for (int d = 0; d < m_days; ++d)
            m_freeCounts[d] -= busy[d];
    }
}

bool BookingSheetView::clashesWithRepair(int vehicle, const SheetBar& bar) const
{
    if (bar.kind != BarKind::Reservation || vehicle < 0)
        return false;
    const auto it = m_bars.constFind(m_vehicles[vehicle].plate);
    if (it == m_bars.constEnd())
        return false;
    return std::any_of(it->begin(), it->end(), [&](const SheetBar& other) {
        return other.kind == BarKind::Repair && other.from < bar.to && bar.from < other.to;
    });
}

void BookingSheetView::rebuildLines()
{
    m_lines.clear();
    QString type;
    for (int i = 0; i < static_cast<int>(m_vehicles.size()); ++i) {
        const QString t = m_vehicles[i].type.isEmpty() ? QStringLiteral("(未分类)") : m_vehicles[i].type;
        if (i == 0 || t != type) {
            m_lines.push_back({t, -1});
            type = t;
        }
        m_lines.push_back({QString(), i});
    }
}

void BookingSheetView::updateScrollBars()
{
    const int content = static_cast<int>(m_lines.size()) * kRowHeight;
    const int shown = std::max(0, viewport()->height() - kHeaderHeight);
    verticalScrollBar()->setRange(0, std::max(0, content - shown));
    verticalScrollBar()->setPageStep(shown);
}

void BookingSheetView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void BookingSheetView::scrollContentsBy(int dx, int dy)
{
    Q_UNUSED(dy)
    if (dx != 0) {
        m_first = currentDateTime().date().addDays(horizontalScrollBar()->value());
        try {
            reload();
        } catch (const DbError&) {
            // The sheet keeps what it showed; the window tells the operator when it reloads.
            m_bars.clear();
        }
    }
    viewport()->update();
}
