#pragma once
// How long the window's event loop leaves the operator unanswered: a thread of its own posts a
// small event to the main thread every two milliseconds and notes how late each one is taken;
// the latest is the longest time the window did not answer.
#include <atomic>
#include <thread>

class UnansweredProbe
{
public:
    UnansweredProbe();
    ~UnansweredProbe();
    UnansweredProbe(const UnansweredProbe&) = delete;
    UnansweredProbe& operator=(const UnansweredProbe&) = delete;
    // Stops posting, lets the main thread take what is still waiting, and returns the longest
    // wait in ms.
    double stop();

private:
    std::atomic<bool> m_running{true};
    std::atomic<int> m_pending{0};
    std::atomic<long long> m_longestNs{0};
    std::thread m_thread;
};
