// What the sheet shows: the day columns, the rows and their bars, the heading with the months
// and the free counts, and a bar's tooltip.
#include "rental/booking_sheet_view.h"

#include "common/utilities.h"
#include "data/session.h"

#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

using namespace rental;

namespace {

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

} // namespace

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
                   metrics.elidedText(v.plate + QLatin1Char(' ') + v.name +
                                          (v.branch.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(v.branch)),
                                      Qt::ElideRight, kNameWidth - 8));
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
