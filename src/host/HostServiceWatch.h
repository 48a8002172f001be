#pragma once

#include <QThread>

#include <condition_variable>
#include <mutex>

// Watches the local service while the main window runs: a thread of its own asks the
// service every intervalMs whether it answers (a blocking probe must not hold the GUI),
// and emits serviceLost() once each time an answering service stops answering. The
// signal is emitted on the watch's thread; receivers on the GUI thread get it queued.
class HostServiceWatch : public QThread
{
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 3000;
    static constexpr int kProbeMs = 1000;

    explicit HostServiceWatch(int port, int intervalMs = kIntervalMs, QObject* parent = nullptr);
    ~HostServiceWatch() override; // stops and joins the thread

    void stop();

signals:
    void serviceLost();

protected:
    void run() override;

private:
    // Waits the interval; false when stop() was called meanwhile.
    bool waitInterval();

    const int m_port;
    const int m_intervalMs;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
};
