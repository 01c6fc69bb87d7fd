#include "paint_gaps.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace {

class PaintClock : public QObject
{
public:
    PaintClock(QWidget* window) : m_window(window) { m_clock.start(); }
    double longest() const { return m_longest; }
    void mark()
    {
        const double now = static_cast<double>(m_clock.nsecsElapsed()) / 1e6;
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && w->window() == m_window)
                mark();
        }
        return false;
    }

private:
    QWidget* m_window;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_longest = 0;
};

} // namespace

double longestPaintGap(QWidget* window, QWidget* probe, const std::function<void()>& work)
{
    PaintClock clock(window);
    qApp->installEventFilter(&clock);
    // A small part of the window asks to be painted about 60 times a second, as a spinner or
    // a moved window would.
    QTimer ticker;
    ticker.setInterval(16);
    QObject::connect(&ticker, &QTimer::timeout, probe, [probe] { probe->update(); });
    ticker.start();
    work();
    clock.mark();
    ticker.stop();
    qApp->removeEventFilter(&clock);
    return clock.longest();
}
