#pragma once
// How the clerk's figures are taken: each action timed under the unanswered-time probe, five
// runs interleaved with its floor, the median printed and the spread told on stderr.
#include "clerk_figures.h"

#include <QElapsedTimer>
#include <QString>
#include <QVariantList>
#include <functional>
#include <vector>

constexpr int kRuns = 5;

struct Run
{
    double ms = 0;
    double longest = 0;
};

// Lets the window system deliver what the last action asked for, deferred deletes included.
void settle();
// Runs the action under the probe; the action times itself (from the moment the clerk acts to
// the moment the window shows the result).
Run probed(const std::function<double()>& action);
void spread(const char* name, const std::vector<double>& values, const char* what);
// The figure and its floor, interleaved: floor, figure, floor, figure, ...
// prepare runs before each run of the action, untimed and unprobed.
void figure(const char* name, const char* unit, const std::function<double()>& action,
            const std::function<double()>& floor = {}, double scale = 1, const std::function<void()>& prepare = {});
double since(const QElapsedTimer& t);
// Waits, answering events, until done says so; false after the limit.
bool waitFor(const std::function<bool()>& done, int limitMs = 600000);

// A query read bare through the engine's own API: the floor of a list.
class Floors
{
public:
    explicit Floors(const ClerkContext& c) : m_c(c) {}
    double scan(const QString& sql, const QVariantList& params = {}) const;

private:
    const ClerkContext& m_c;
};
