/*
 * Counts failed attempts per name and turns the count into a lock time. A caller asks retryAfter()
 * before checking an attempt, then reports the outcome through failed() or succeeded(); nothing
 * here refuses an attempt by itself.
 */
#include "service/LoginThrottle.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

qint64 monotonicMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

} // namespace

LoginThrottle::LoginThrottle(Clock clock) : m_clock(clock ? std::move(clock) : Clock(monotonicMs)) {}

qint64 LoginThrottle::lockMs(int failures)
{
    if (failures < kFreeFailures)
        return 0;
    // The fifth failure gives 30 s, the sixth 60 s, the ninth 480 s; the tenth would give 960 s
    // and is cut to 900 s. Capping the shift keeps a large count from overflowing it.
    const int doublings = std::min(failures - kFreeFailures, 10);
    return std::min(kFirstLockSeconds << doublings, kMaxLockSeconds) * 1000;
}

int LoginThrottle::retryAfter(const QString& name) const
{
    const auto it = m_entries.constFind(name);
    if (it == m_entries.constEnd())
        return 0;
    const qint64 left = it->lockedUntil - m_clock();
    return left > 0 ? int((left + 999) / 1000) : 0;
}

void LoginThrottle::failed(const QString& name)
{
    // Room is made before the entry is taken: erasing afterwards could invalidate the reference or
    // drop the new name itself.
    if (!m_entries.contains(name))
        makeRoom();
    Entry& entry = m_entries[name];
    const qint64 now = m_clock();
    // A name quiet for longer than the longest lock starts over.
    if (entry.failures > 0 && now - entry.lastFailure > kMaxLockSeconds * 1000 && entry.lockedUntil <= now)
        entry = Entry();
    ++entry.failures;
    entry.lastFailure = now;
    entry.lockedUntil = now + lockMs(entry.failures);
}

void LoginThrottle::succeeded(const QString& name)
{
    m_entries.remove(name);
}

void LoginThrottle::makeRoom()
{
    if (m_entries.size() < kMaxNames)
        return;
    // The name whose lock ends first holds back the least.
    auto first = m_entries.begin();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->lockedUntil < first->lockedUntil)
            first = it;
    }
    m_entries.erase(first);
}
