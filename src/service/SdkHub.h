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
// events, export progress).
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
    void forget(QWebSocket* socket);

    ServiceState* m_state;
    ServiceSessions* m_sessions;
    QList<QWebSocket*> m_links;
    QHash<QString, QString> m_devSessions; // device guid -> session id of this run
};
