#pragma once

#include "service/RequestLimits.h"

#include <QList>
#include <QTcpServer>

class ConnectionGuard;

// The service's listening socket, handed to the HTTP server (QAbstractHttpServer::bind):
// every accepted connection gets a ConnectionGuard before the server sees it, and at most
// maxConnections are open at once. A connection beyond that closes the oldest one that has
// not yet completed a request (a flood of half-sent requests gives way to the client), or
// is itself refused with 503 when every open connection has completed one.
class GuardedTcpServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit GuardedTcpServer(QObject* parent = nullptr);
    GuardedTcpServer(const RequestLimits& limits, QObject* parent = nullptr);
    ~GuardedTcpServer() override;

    int openConnections() const { return int(m_open.size()); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void forget(ConnectionGuard* guard);
    bool makeRoom();
    void refuseConnection(qintptr descriptor);

    RequestLimits m_limits;
    QList<ConnectionGuard*> m_open; // oldest first
};
