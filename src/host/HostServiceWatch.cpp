#include "host/HostServiceWatch.h"

#include "ListenerOwner.h"
#include "StartSevice.h"

HostServiceWatch::HostServiceWatch(int port, int intervalMs, QObject* parent)
    : QThread(parent), m_port(port), m_intervalMs(intervalMs)
{
}

HostServiceWatch::~HostServiceWatch()
{
    // The thread must have ended before the mutex and condition it uses are destroyed.
    stop();
    wait();
}

void HostServiceWatch::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
}

bool HostServiceWatch::waitInterval()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate ignores spurious wake-ups and catches a stop() made before the wait began.
    m_wake.wait_for(lock, std::chrono::milliseconds(m_intervalMs), [this] { return m_stopping; });
    return !m_stopping;
}

bool HostServiceWatch::probe(bool* running)
{
    if (ListenerOwner::checkPort(static_cast<quint16>(m_port)) == ListenerOwner::Verdict::Refused) {
        emit listenerRefused();
        return false;
    }
    *running = isLocalServiceRunning(m_port, kProbeMs);
    return true;
}

void HostServiceWatch::run()
{
    bool wasRunning = false;
    if (!probe(&wasRunning))
        return;
    while (waitInterval()) {
        bool running = false;
        if (!probe(&running))
            return;
        if (wasRunning && !running)
            emit serviceLost();
        wasRunning = running;
    }
}

#include "moc_HostServiceWatch.cpp"
