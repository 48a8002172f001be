#pragma once

#include "service/RequestGuard.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class QTcpSocket;

// Holds one accepted connection to the request limits. A child of its socket, made before
// the HTTP server sees the socket, so that its readyRead slot runs before the server's:
// it peeks at the bytes the server is about to read and frames them with a RequestGuard.
// A refused connection is taken from the server (it reads nothing more), answered with the
// refusal and closed. Time-outs: a request must complete within the request time-out of
// its first byte, a connection without a request in progress is closed after the idle
// time-out. After a WebSocket upgrade neither applies any more.
class ConnectionGuard : public QObject
{
    Q_OBJECT
public:
    ConnectionGuard(QTcpSocket* socket, quint16 port, const RequestLimits& limits);
    ~ConnectionGuard() override;

    // True once a request completed on the connection (an upgrade counts): such a
    // connection is the client's own, and is never closed to make room for another.
    bool hasCompletedRequest() const { return m_guard.requestsCompleted() > 0; }
    bool isOpen() const;
    // Closes at once, answering nothing: the connection gives way to a newer one.
    void evict();

private:
    void onReadyRead();
    void onTimeout();
    void afterFeed();
    void refuse(const GuardRefusal& refusal);
    void drain();
    void endAfterWriting();
    void closeSocket();

    QPointer<QTcpSocket> m_socket;
    RequestGuard m_guard;
    RequestLimits m_limits;
    QTimer m_timer; // the request or idle time-out, then the linger after a refusal
    int m_startedSeen = 0;
    int m_completedSeen = 0;
    bool m_refused = false;
    bool m_closed = false;
};
