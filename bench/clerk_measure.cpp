#include "clerk_measure.h"

#include "figure_line.h"
#include "floors.h"
#include "measure.h"
#include "unanswered_probe.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Run probed(const std::function<double()>& action)
{
    UnansweredProbe probe;
    Run r;
    r.ms = action();
    settle();
    r.longest = probe.stop();
    return r;
}

void spread(const char* name, const std::vector<double>& values, const char* what)
{
    if (values.empty())
        return;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    std::fprintf(stderr, "bench: %s: %s %.2f..%.2f (median %.2f, spread %.0f%%)\n", name, what, *low, *high,
                 median(values), median(values) > 0 ? 100.0 * (*high - *low) / median(values) : 0.0);
}

void figure(const char* name, const char* unit, const std::function<double()>& action,
            const std::function<double()>& floor, double scale, const std::function<void()>& prepare)
{
    std::vector<double> values, floors, longest;
    for (int i = 0; i < kRuns; ++i) {
        if (floor)
            floors.push_back(floor() / scale);
        if (prepare)
            prepare();
        const Run r = probed(action);
        values.push_back(r.ms / scale);
        longest.push_back(r.longest);
    }
    spread(name, values, "runs");
    spread(name, floors, "floor");
    printFigure(name, median(values), unit, floor ? median(floors) : -1, median(longest));
}

double since(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

bool waitFor(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double Floors::scan(const QString& sql, const QVariantList& params) const
{
    return millisecondsOf([&] {
        if (m_c.rawSqlite)
            rawSqliteScan(m_c.rawSqlite, sql, params);
        else
            rawPostgresScan(m_c.rawServer, sql, params);
    });
}
