#pragma once

#include <QHash>
#include <QString>

#include <functional>

// Failed logins and security answer checks per user name (known or not). After
// kFreeFailures failures further attempts for that name are refused without being checked,
// for kFirstLockSeconds after the last failure, doubling with each further failure up to
// kMaxLockSeconds. A successful login forgets the name. The table holds at most
// kMaxNames names: the one whose lock ends first goes first, so a flood of names cannot grow it.
class LoginThrottle
{
public:
    using Clock = std::function<qint64()>; // milliseconds, never going back

    explicit LoginThrottle(Clock clock = {});

    // Whole seconds (rounded up) until the name may be tried again; 0: try now.
    int retryAfter(const QString& name) const;
    void failed(const QString& name);
    void succeeded(const QString& name);
    int size() const { return int(m_entries.size()); }

    static constexpr int kFreeFailures = 5;
    static constexpr qint64 kFirstLockSeconds = 30;
    static constexpr qint64 kMaxLockSeconds = 15 * 60;
    static constexpr int kMaxNames = 4096;

private:
    struct Entry
    {
        int failures = 0;
        qint64 lastFailure = 0; // ms of the clock
        qint64 lockedUntil = 0; // ms of the clock
    };
    static qint64 lockMs(int failures);
    void makeRoom();

    Clock m_clock;
    QHash<QString, Entry> m_entries;
};
