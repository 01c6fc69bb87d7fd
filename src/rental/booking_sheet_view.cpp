#include "rental/booking_sheet_view.h"

#include "common/utilities.h"
#include "data/session.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <cmath>

using namespace rental;

namespace {

// How far the sheet scrolls either way from today.
constexpr int kReachDays = 3650;

QColor colourOf(BarKind kind)
{
    switch (kind) {
    case BarKind::Open:
        return QColor(74, 127, 214);
    case BarKind::Overdue:
        return QColor(214, 69, 69);
    case BarKind::Reservation:
        return QColor(61, 163, 93);
    case BarKind::Returned:
        return QColor(160, 160, 160);
    case BarKind::Repair:
        return QColor(224, 160, 48);
    }
    return Qt::black;
}

QString wordOf(BarKind kind)
{
    switch (kind) {
    case BarKind::Open:
        return QStringLiteral("出租");
    case BarKind::Overdue:
        return QStringLiteral("超期未还");
    case BarKind::Reservation:
        return QStringLiteral("预约");
    case BarKind::Returned:
        return QStringLiteral("已还车");
    case BarKind::Repair:
        return QStringLiteral("维修");
    }
    return QString();
}

const QString kWeekdays[] = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
                             QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("日")};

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

void BookingSheetView::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    const QRect area = event->rect();
    p.fillRect(area, palette().base());
    const double w = dayWidth();
    const int top = verticalScrollBar()->value();
    const int height = viewport()->height();
    const QDate today = currentDateTime().date();

    // Weekends and the day columns.
    for (int d = 0; d < m_days; ++d) {
        const QDate day = m_first.addDays(d);
        const QRectF column(kNameWidth + d * w, 0, w, height);
        if (!column.intersects(area))
            continue;
        if (day.dayOfWeek() >= 6)
            p.fillRect(column, QColor(238, 238, 246));
        if (day == today)
            p.fillRect(column, QColor(255, 250, 220));
        p.setPen(QColor(220, 220, 220));
        p.drawLine(column.topLeft(), column.bottomLeft());
    }

    // The vehicles that show, and their bars.
    const int firstLine = std::max(0, top / kRowHeight);
    const int lastLine = std::min(static_cast<int>(m_lines.size()) - 1, (top + height - kHeaderHeight) / kRowHeight);
    const QFontMetrics metrics(font());
    for (int i = firstLine; i <= lastLine; ++i) {
        const int y = kHeaderHeight + i * kRowHeight - top;
        const Line& line = m_lines[i];
        if (line.vehicle < 0) {
            p.fillRect(QRect(0, y, viewport()->width(), kRowHeight), QColor(225, 232, 240));
            p.setPen(Qt::black);
            QFont bold = font();
            bold.setBold(true);
            p.setFont(bold);
            p.drawText(QRect(4, y, kNameWidth, kRowHeight), Qt::AlignVCenter, line.heading);
            p.setFont(font());
            continue;
        }
        const SheetVehicle& v = m_vehicles[line.vehicle];
        p.setPen(QColor(230, 230, 230));
        p.drawLine(0, y + kRowHeight - 1, viewport()->width(), y + kRowHeight - 1);
        p.setPen(Qt::black);
        p.drawText(QRect(4, y, kNameWidth - 8, kRowHeight), Qt::AlignVCenter,
                   metrics.elidedText(v.plate + QLatin1Char(' ') + v.name, Qt::ElideRight, kNameWidth - 8));
        if (line.vehicle == m_currentVehicle && m_currentDay >= m_first && m_currentDay < m_first.addDays(m_days)) {
            const double x = kNameWidth + m_first.daysTo(m_currentDay) * w;
            p.setPen(QPen(palette().highlight().color(), 2));
            p.drawRect(QRectF(x + 1, y + 1, w - 2, kRowHeight - 2));
        }
        const auto it = m_bars.constFind(v.plate);
        if (it != m_bars.constEnd()) {
            p.save();
            p.setClipRect(QRect(kNameWidth, kHeaderHeight, viewport()->width() - kNameWidth, height - kHeaderHeight));
            for (const SheetBar& bar : *it) {
                const double x1 = std::max<double>(kNameWidth - 2, xOf(bar.from));
                const double x2 = std::min<double>(viewport()->width() + 2, xOf(bar.to));
                if (x2 <= x1)
                    continue;
                const QRectF r(x1, y + 3, x2 - x1, kRowHeight - 6);
                p.fillRect(r, colourOf(bar.kind));
                // A booking over the car's repair: marked, so that the clash is seen.
                const bool clash = clashesWithRepair(line.vehicle, bar);
                if (clash) {
                    p.setPen(QPen(QColor(200, 0, 0), 2, Qt::DashLine));
                    p.drawRect(r.adjusted(1, 1, -1, -1));
                }
                p.setPen(Qt::white);
                // The number and the customer's name (the text before the identity card
                // number); the tooltip gives the rest.
                const QString name = bar.customer.section(QLatin1Char(' '), 0, 0);
                QStringList label;
                if (clash)
                    label << QStringLiteral("! 维修冲突");
                if (bar.kind == BarKind::Overdue || bar.number.isEmpty())
                    label << wordOf(bar.kind);
                if (!bar.number.isEmpty())
                    label << bar.number;
                if (!name.isEmpty())
                    label << name;
                p.drawText(
                    r.adjusted(3, 0, -2, 0), Qt::AlignVCenter,
                    metrics.elidedText(label.join(QLatin1Char(' ')), Qt::ElideRight, static_cast<int>(r.width()) - 5));
            }
            p.restore();
        }
        if (line.vehicle == m_dragVehicle && m_dragFrom.isValid()) {
            const QDate a = std::min(m_dragFrom, m_dragTo);
            const QDate b = std::max(m_dragFrom, m_dragTo);
            const QRectF r(xOf(dayKey(a)), y + 2, (a.daysTo(b) + 1) * w, kRowHeight - 4);
            p.setPen(QPen(colourOf(BarKind::Reservation), 2, Qt::DashLine));
            p.drawRect(r);
        }
    }

    // The heading of the days, over everything, and the line at now.
    p.fillRect(QRect(0, 0, viewport()->width(), kHeaderHeight), palette().button());
    p.setPen(Qt::black);
    // Three rows: the month where one begins (and over the first column), the day, the cars
    // free that day.
    const int row = kHeaderHeight / 3;
    p.drawText(QRect(4, 0, kNameWidth, 2 * row), Qt::AlignVCenter, QStringLiteral("车辆 \\ 日期"));
    p.drawText(QRect(4, 2 * row, kNameWidth, row), Qt::AlignVCenter, QStringLiteral("空闲车辆"));
    for (int d = 0; d < m_days; ++d) {
        const QDate day = m_first.addDays(d);
        const double x = kNameWidth + d * w;
        if (d == 0 || day.day() == 1) {
            p.setPen(Qt::black);
            if (d > 0)
                p.drawLine(QPointF(x, 0), QPointF(x, row));
            p.drawText(QRectF(x + 3, 0, std::max(w * 10, 80.0), row), Qt::AlignVCenter | Qt::AlignLeft,
                       QStringLiteral("%1年%2月").arg(day.year()).arg(day.month()));
        }
        p.setPen(day.dayOfWeek() >= 6 ? QColor(180, 40, 40) : Qt::black);
        const QString text = w >= 38 ? QString::number(day.day()) + QLatin1Char(' ') + kWeekdays[day.dayOfWeek() - 1]
                                     : QString::number(day.day());
        p.drawText(QRectF(x, row, w, row), Qt::AlignCenter, text);
        if (d < static_cast<int>(m_freeCounts.size())) {
            p.setPen(m_freeCounts[d] == 0 ? QColor(200, 0, 0) : QColor(0, 110, 40));
            p.drawText(QRectF(x, 2 * row, w, row), Qt::AlignCenter, QString::number(m_freeCounts[d]));
        }
    }
    const double nowX = xOf(RecordSet::dateKeyFrom(currentDateTime()));
    if (nowX >= kNameWidth && nowX <= viewport()->width()) {
        p.setPen(QPen(QColor(200, 0, 0), 2));
        p.drawLine(QPointF(nowX, 0), QPointF(nowX, height));
    }
}

bool BookingSheetView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int line = lineAt(help->pos().y());
        const SheetBar* bar = line < 0 ? nullptr : barAt(m_lines[line].vehicle, help->pos());
        if (!bar) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        QString tip = wordOf(bar->kind);
        if (clashesWithRepair(m_lines[line].vehicle, *bar))
            tip += QStringLiteral(" (该车正在维修!)");
        if (!bar->number.isEmpty())
            tip += QStringLiteral(" %1\n客户: %2").arg(bar->number, bar->customer);
        if (bar->kind == BarKind::Overdue)
            tip += QStringLiteral("\n应于 %1 还车, 至今未还").arg(formatDateTime(bar->fromTime()));
        else
            tip += QStringLiteral("\n%1 至 %2").arg(formatDateTime(bar->fromTime()), formatDateTime(bar->toTime()));
        QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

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
