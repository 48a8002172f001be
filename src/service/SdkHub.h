#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>

#include <memory>

class QWebSocket;
class ServiceState;
class ServiceSessions;

// The SDK links: one WebSocket per logged-in client, at /sdk?token=TOKEN. Answers the
// clients' requests and carries the service's pushes (status, names, notifications,
// events, export progress). The greeting ("welcome") gives the id of the newest event
// ("lastEventId"); a client that comes back asks for the alarms since the last one it had
// ("eventsSince") and gets their notifications again. A "ping" is answered "pong" at once:
// the client's heartbeat, by which it notices a service that hangs.
class SdkHub : public QObject
{
    Q_OBJECT
public:
    SdkHub(ServiceState* state, ServiceSessions* sessions, QObject* parent = nullptr);
    ~SdkHub() override;

    // Takes a freshly upgraded connection; closes it unless path and token are right.
    void accept(std::unique_ptr<QWebSocket> socket);
    void broadcast(const QJsonObject& frame);
    // A key/value notification ("dataCache").
    void notify(const QString& key, const QString& value);
    void dropAll();
    int linkCount() const { return m_links.size(); }

private:
    void onText(QWebSocket* socket, const QString& text);
    QJsonObject answerRequest(const QJsonObject& message) const;
    QJsonObject answerDeviceStatus(const QJsonObject& message) const;
    QJsonObject answerSessionId(const QJsonObject& message);
    // Sends the link the alarm notifications of the events after message's "since", oldest
    // first: what a client missed while its link was down.
    void replayAlarms(QWebSocket* socket, const QJsonObject& message) const;
    void forget(QWebSocket* socket);

    ServiceState* m_state;
    ServiceSessions* m_sessions;
    QList<QWebSocket*> m_links;
    QHash<QString, QString> m_devSessions; // device guid -> session id of this run
};
