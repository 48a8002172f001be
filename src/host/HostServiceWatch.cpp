#include "HostServiceWatch.h"

#include "StartSevice.h"

HostServiceWatch::HostServiceWatch(int port, int intervalMs, QObject* parent)
    : QThread(parent), m_port(port), m_intervalMs(intervalMs)
{
}

HostServiceWatch::~HostServiceWatch()
{
    stop();
    wait();
}

void HostServiceWatch::stop()
{
    QMutexLocker lock(&m_mutex);
    m_stopping = true;
    m_wake.wakeAll();
}

bool HostServiceWatch::waitInterval()
{
    QMutexLocker lock(&m_mutex);
    if (!m_stopping)
        m_wake.wait(&m_mutex, QDeadlineTimer(m_intervalMs));
    return !m_stopping;
}

void HostServiceWatch::run()
{
    bool wasRunning = isLocalServiceRunning(m_port, kProbeMs);
    while (waitInterval()) {
        const bool running = isLocalServiceRunning(m_port, kProbeMs);
        if (wasRunning && !running)
            emit serviceLost();
        wasRunning = running;
    }
}
