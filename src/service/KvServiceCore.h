#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;
class ServiceState;
class ServiceSessions;
class SdkHub;
class ExportManager;
class ActivityGenerator;
class LoginThrottle;
class RouteTable;
class RouteGuard;
class UserRoutes;
class DeviceRoutes;
class EventRoutes;
class FileRoutes;
class SettingsRoutes;
class ControlRoutes;
class PageRoutes;
struct ServiceContext;

// What a service is started with.
struct KvServiceOptions
{
    QString dataDir;            // folder of state.json; created when missing
    QString webRoot;            // folder served under /web/static/; empty: <app dir>/web/static
    QString mediaDir;           // media listed on a new system (DemoMedia); empty: none
    bool activity = false;      // the demo activity generator
    double activityRate = 0;    // its status changes and alarms per second; 0: the default pace
    int demoDevices = 0;        // a new system's demo site of that many devices; 0: the default site
    bool controlRoutes = false; // the /control/ routes of tests and demos; off: unknown paths
    // Folders the client writes files to that file entries may name, besides the download
    // folder of the settings (e.g. the client's snapshot folder).
    QStringList clientFolders;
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
    // Fills the route table from the route sets and hands every request to dispatch().
    void setupRoutes();
    // The guard applies the table, then the route's handler answers.
    void dispatch(const QHttpServerRequest& request, QHttpServerResponder&& responder) const;
    QString webRoot() const;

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
    std::unique_ptr<LoginThrottle> m_throttle;
    std::unique_ptr<ServiceContext> m_context;
    std::unique_ptr<RouteTable> m_routes;
    std::unique_ptr<RouteGuard> m_guard;
    std::unique_ptr<UserRoutes> m_userRoutes;
    std::unique_ptr<DeviceRoutes> m_deviceRoutes;
    std::unique_ptr<EventRoutes> m_eventRoutes;
    std::unique_ptr<FileRoutes> m_fileRoutes;
    std::unique_ptr<SettingsRoutes> m_settingsRoutes;
    std::unique_ptr<ControlRoutes> m_controlRoutes;
    std::unique_ptr<PageRoutes> m_pageRoutes;
};
