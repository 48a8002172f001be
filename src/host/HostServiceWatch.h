#pragma once

#include <QThread>

#include <condition_variable>
#include <mutex>

// Watches the local service while the main window runs: a thread of its own asks the
// service every intervalMs whether it answers (a blocking probe must not hold the GUI),
// and emits serviceLost() once each time an answering service stops answering. The
// signal is emitted on the watch's thread; receivers on the GUI thread get it queued.
// Before each question the owner of the listener on the port is checked (ListenerOwner):
// a listener of another user is asked nothing; listenerRefused() is emitted once and the
// watch ends.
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
    void listenerRefused();

protected:
    void run() override;

private:
    // Waits the interval; false when stop() was called meanwhile.
    bool waitInterval();
    // Whether the service answers, in *running; false (and listenerRefused()) when the
    // listener belongs to someone else.
    bool probe(bool* running);

    const int m_port;
    const int m_intervalMs;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
};
