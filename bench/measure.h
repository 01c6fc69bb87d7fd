#pragma once
// Timing and memory readings for the benchmark.
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

template <typename Work> double millisecondsOf(Work&& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Resident memory now and the process's peak so far, in MB (from /proc/self).
double residentMB();
double peakResidentMB();

// The highest resident memory while the work runs, less the memory before it, in MB. Free
// heap is handed back first, so that memory reused from earlier work does not hide growth.
class MemoryWatch
{
public:
    MemoryWatch();
    ~MemoryWatch() { stop(); }
    void stop();
    double growthMB() const { return m_peak.load() - m_start; }

private:
    double m_start;
    std::atomic<double> m_peak;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
