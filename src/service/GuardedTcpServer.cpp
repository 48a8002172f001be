/*
 * Limits how many connections are open and puts a ConnectionGuard on each accepted socket before
 * the HTTP server sees it. incomingConnection() asks makeRoom() for a slot first and turns the
 * connection away if there is none. m_open lists the guards in order of arrival, and both the
 * count and the choice of whom to evict rest on it.
 */
#include "service/GuardedTcpServer.h"

#include "service/ConnectionGuard.h"
#include "service/RequestGuard.h"
#include "service/ServiceLog.h"

#include <QTcpSocket>

GuardedTcpServer::GuardedTcpServer(QObject* parent)
    : GuardedTcpServer(RequestLimits::processDefaults(), parent)
{
}

GuardedTcpServer::GuardedTcpServer(const RequestLimits& limits, QObject* parent)
    : QTcpServer(parent), m_limits(limits)
{
}

GuardedTcpServer::~GuardedTcpServer()
{
    // The guards belong to sockets that may outlive this server for a moment.
    for (ConnectionGuard* guard : std::as_const(m_open))
        disconnect(guard, nullptr, this, nullptr);
}

void GuardedTcpServer::incomingConnection(qintptr descriptor)
{
    if (!makeRoom()) {
        refuseConnection(descriptor);
        return;
    }
    auto* socket = new QTcpSocket(this);
    // On failure no guard exists yet, so no slot is taken.
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Before addPendingConnection: the guard's readyRead slot must come before the server's.
    auto* guard = new ConnectionGuard(socket, serverPort(), m_limits);
    // Appending keeps the list oldest first, which makeRoom() relies on.
    m_open.append(guard);
    connect(guard, &QObject::destroyed, this, [this, guard] { forget(guard); });
    addPendingConnection(socket);
}

void GuardedTcpServer::forget(ConnectionGuard* guard)
{
    // Does nothing for a guard that makeRoom() has already taken out.
    m_open.removeOne(guard);
}

bool GuardedTcpServer::makeRoom()
{
    // Sockets closed without being deleted yet hold no slot.
    m_open.removeIf([](ConnectionGuard* guard) { return !guard->isOpen(); });
    if (m_open.size() < m_limits.maxConnections)
        return true;
    for (ConnectionGuard* guard : std::as_const(m_open)) {
        if (!guard->hasCompletedRequest()) {
            // Taken out before evict(), so the slot is free whenever the socket really goes.
            // Changing the list inside the loop works only because the function returns at once.
            m_open.removeOne(guard);
            guard->evict();
            return true;
        }
    }
    return false;
}

void GuardedTcpServer::refuseConnection(qintptr descriptor)
{
    qCWarning(lcService) << "connection refused: all" << m_limits.maxConnections << "connections in use";
    // This socket gets no guard and is not in m_open, so refusals use up no slots.
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    socket->write(RequestGuard::answerFor(RequestGuard::tooManyConnections()));
    // Closes only after the pending answer has been written; the disconnected signal then deletes
    // the socket.
    socket->disconnectFromHost();
}

#include "moc_GuardedTcpServer.cpp"
