#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <memory>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponse;
class ServiceState;
class ServiceSessions;
class SdkHub;
class ExportManager;
class ActivityGenerator;

// What a service is started with.
struct KvServiceOptions
{
    QString dataDir;       // folder of state.json; created when missing
    QString webRoot;       // folder served under /web/static/; empty: <app dir>/web/static
    QString mediaDir;      // media listed on a new system (DemoMedia); empty: none
    bool activity = false; // the demo activity generator
};

// The local service: HTTP API, pages and SDK link on one port of 127.0.0.1. Lives in the
// thread that creates it; every member runs there.
class KvServiceCore : public QObject
{
    Q_OBJECT
public:
    explicit KvServiceCore(const KvServiceOptions& options, QObject* parent = nullptr);
    ~KvServiceCore() override;

    // Loads (or seeds) the state and listens on 127.0.0.1:port (0 = a free port).
    // False when the state cannot be read or the port is taken; see errorString().
    bool start(quint16 port);
    quint16 port() const { return m_port; }
    QString errorString() const { return m_error; }
    // True when start() failed because the port was in use.
    bool portInUse() const { return m_portInUse; }

    void setActivity(bool on);
    bool activity() const;

private:
    void setupRoutes();
    void routeApi();
    void routeUsers();
    void routeSecurity();
    void routeData();
    void routeControl();
    void routePages();
    void routeAlarms();
    void routeManagement();
    // language: "en" or "zh_CN", written into index.html's <html lang>.
    QHttpServerResponse servePage(const QString& relativePath, const QString& language = {}) const;
    // The user of the request's token (Bearer header or userToken cookie), or empty.
    QString userOf(const QHttpServerRequest& request) const;
    QString webRoot() const;
    void pushRename(const QString& guid, const QString& name);

    KvServiceOptions m_options;
    quint16 m_port = 0;
    QString m_error;
    bool m_portInUse = false;
    std::unique_ptr<ServiceState> m_state;
    std::unique_ptr<ServiceSessions> m_sessions;
    QHttpServer* m_server = nullptr;
    SdkHub* m_sdk = nullptr;
    ExportManager* m_export = nullptr;
    ActivityGenerator* m_activity = nullptr;
    QJsonObject m_load; // the client's last load report
};
