#include "measure.h"

#include <QFile>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace {
double statusFieldMB(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key(field);
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}
} // namespace

double residentMB()
{
    // statm is cheaper to read than status, which matters while sampling.
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    long pages = 0, resident = 0;
    const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return read == 2 ? static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0)
                     : 0;
}

double peakResidentMB()
{
    return statusFieldMB("VmHWM:");
}

MemoryWatch::MemoryWatch() : m_start((malloc_trim(0), residentMB())), m_peak(m_start)
{
    m_thread = std::thread([this] {
        while (!m_stop.load()) {
            const double now = residentMB();
            if (now > m_peak.load())
                m_peak.store(now);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
}

void MemoryWatch::stop()
{
    if (!m_thread.joinable())
        return;
    m_stop.store(true);
    m_thread.join();
    const double now = residentMB();
    if (now > m_peak.load())
        m_peak.store(now);
}
