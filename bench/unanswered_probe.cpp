#include "unanswered_probe.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>

namespace {
long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

UnansweredProbe::UnansweredProbe()
    : m_thread([this] {
          while (m_running.load()) {
              const long long sent = nowNs();
              ++m_pending;
              QMetaObject::invokeMethod(
                  qApp,
                  [this, sent] {
                      const long long waited = nowNs() - sent;
                      long long longest = m_longestNs.load();
                      while (waited > longest && !m_longestNs.compare_exchange_weak(longest, waited)) {
                      }
                      --m_pending;
                  },
                  Qt::QueuedConnection);
              std::this_thread::sleep_for(std::chrono::milliseconds(2));
          }
      })
{}

UnansweredProbe::~UnansweredProbe()
{
    stop();
}

double UnansweredProbe::stop()
{
    m_running = false;
    if (m_thread.joinable())
        m_thread.join();
    while (m_pending.load() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return static_cast<double>(m_longestNs.load()) / 1e6;
}
