#include "service/ConnectionGuard.h"

#include "service/ServiceLog.h"

#include <QTcpSocket>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

// How the guard sees the bytes before the HTTP server (Qt 6.4, checked by
// tests/service/tst_requestlimits): the server connects its readyRead slot in its
// newConnection handler, after nextPendingConnection; this guard connects in the
// constructor, before the socket is even pending, so its slot runs first on every
// readyRead. The server's slot reads everything available each time (readAll within a
// read transaction that it commits once a request is complete), so what the guard can
// peek when its slot runs is exactly the bytes the server has not seen yet. To refuse, the
// guard disconnects every readyRead slot of the socket (the server's with it) while the
// signal is still being delivered, so the server never reads the offending bytes; it
// drops them and whatever follows, writes the answer itself and closes. On a WebSocket
// upgrade the server disconnects all of the socket's signals and hands it to its
// WebSocket server; the guard then has nothing more to frame and stops its timers.

namespace {

// Ends the sending direction once the answer is out, so the peer reads the whole answer
// before it sees the close; closing with unread bytes pending would reset the connection
// and could destroy the answer in flight.
void shutdownSending(QTcpSocket* socket)
{
    const qintptr fd = socket->socketDescriptor();
    if (fd == -1)
        return;
#ifdef Q_OS_WIN
    ::shutdown(SOCKET(fd), SD_SEND);
#else
    ::shutdown(int(fd), SHUT_WR);
#endif
}

} // namespace

ConnectionGuard::ConnectionGuard(QTcpSocket* socket, quint16 port, const RequestLimits& limits)
    : QObject(socket), m_socket(socket), m_guard(port, limits), m_limits(limits)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ConnectionGuard::onTimeout);
    connect(socket, &QTcpSocket::readyRead, this, &ConnectionGuard::onReadyRead);
    // A connection that never sends a byte holds a slot like an idle one.
    m_timer.start(m_limits.idleTimeoutMs);
}

ConnectionGuard::~ConnectionGuard() = default;

bool ConnectionGuard::isOpen() const
{
    return m_socket && m_socket->state() != QAbstractSocket::UnconnectedState && !m_refused;
}

void ConnectionGuard::evict()
{
    qCInfo(lcService) << "connection closed to make room for a newer one";
    closeSocket();
}

void ConnectionGuard::onReadyRead()
{
    if (!m_socket)
        return;
    if (m_refused) {
        drain();
        return;
    }
    if (m_guard.isUpgraded())
        return;
    const QByteArray bytes = m_socket->peek(m_socket->bytesAvailable());
    if (!m_guard.feed(bytes)) {
        refuse(m_guard.refusal());
        return;
    }
    afterFeed();
}

void ConnectionGuard::afterFeed()
{
    if (m_guard.isUpgraded()) {
        m_timer.stop();
        return;
    }
    if (m_guard.inRequest()) {
        // Measured from the request's first byte, not reset by the bytes that follow.
        if (m_guard.requestsStarted() != m_startedSeen)
            m_timer.start(m_limits.requestTimeoutMs);
    } else if (m_guard.requestsCompleted() != m_completedSeen) {
        m_timer.start(m_limits.idleTimeoutMs);
    }
    m_startedSeen = m_guard.requestsStarted();
    m_completedSeen = m_guard.requestsCompleted();
}

void ConnectionGuard::onTimeout()
{
    if (!m_socket)
        return;
    if (m_refused) {
        // The linger after a refusal is over.
        closeSocket();
    } else if (m_guard.inRequest()) {
        qCInfo(lcService) << "request not complete in time; connection closed";
        refuse(RequestGuard::timedOut());
    } else {
        closeSocket();
    }
}

void ConnectionGuard::refuse(const GuardRefusal& refusal)
{
    qCInfo(lcService) << "request refused:" << refusal.status << refusal.message.constData();
    m_refused = true;
    m_timer.stop();
    // Every readyRead slot goes, the server's included; from now on the guard owns the
    // bytes of this connection.
    disconnect(m_socket, &QIODevice::readyRead, nullptr, nullptr);
    connect(m_socket, &QIODevice::readyRead, this, &ConnectionGuard::drain);
    drain();
    m_socket->write(RequestGuard::answerFor(refusal));
    connect(m_socket, &QIODevice::bytesWritten, this, &ConnectionGuard::endAfterWriting);
    m_timer.start(m_limits.lingerMs);
    m_socket->flush();
    endAfterWriting();
}

void ConnectionGuard::drain()
{
    if (!m_socket)
        return;
    // Bytes read inside the server's open transaction would stay buffered; committing it
    // lets them go.
    if (m_socket->isTransactionStarted())
        m_socket->commitTransaction();
    m_socket->skip(m_socket->bytesAvailable());
}

void ConnectionGuard::endAfterWriting()
{
    if (!m_socket || m_socket->bytesToWrite() > 0)
        return;
    disconnect(m_socket, &QIODevice::bytesWritten, this, &ConnectionGuard::endAfterWriting);
    // The peer gets the answer and the end of the stream; its further bytes are read and
    // dropped until it closes or the linger time is over.
    shutdownSending(m_socket);
    // Queued: a socket that is being destroyed says "disconnected" from its destructor,
    // when it no longer is a QTcpSocket; by the time the call runs it is gone.
    connect(m_socket, &QAbstractSocket::disconnected, this, &ConnectionGuard::closeSocket,
            Qt::QueuedConnection);
}

void ConnectionGuard::closeSocket()
{
    m_timer.stop();
    if (!m_socket || m_closed)
        return;
    QTcpSocket* socket = m_socket;
    m_refused = true;
    m_closed = true;
    socket->abort();
    // The server deletes its sockets when they disconnect; a socket it no longer watches
    // goes this way (deleting twice later is safe).
    socket->deleteLater();
}

#include "moc_ConnectionGuard.cpp"
