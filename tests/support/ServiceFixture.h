#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

class QThread;
class QObject;
class KvServiceCore;

// Runs the local service for a test: KvServiceCore in a thread of its own, on a free port
// of 127.0.0.1, with a fresh data folder and the activity generator off. The client's
// port parameter is pointed at it. Every blocking call waits a bounded time.
class ServiceFixture
{
public:
    explicit ServiceFixture(bool start = true);
    ~ServiceFixture();

    bool start(); // false when the service did not come up
    // The folder of media a new system lists (before start()); none by default.
    void setMediaDir(const QString& dir) { m_mediaDir = dir; }
    // Whether the /control/ routes are on (before start()); on by default for tests.
    void setControlRoutes(bool on) { m_controlRoutes = on; }
    // A new system's demo site of that many devices (before start()); 0, the default: the
    // small default site.
    void setDemoDevices(int devices) { m_demoDevices = devices; }
    // The demo activity on, at that many status changes and alarms a second (before
    // start()); 0: the default pace. Off by default for tests.
    void setActivity(double rate)
    {
        m_activity = true;
        m_activityRate = rate;
    }
    void stop();    // stops the service; the data folder stays
    bool restart(); // stop, then start again on the same port with the same data
    bool isRunning() const { return m_core != nullptr; }

    quint16 port() const { return m_port; }
    QString dataDir() const { return m_dataDir.path(); }
    QUrl url(const QString& path) const;

    // Blocking requests (at most timeoutMs each). The answer object, or {} on a time-out
    // or unreadable answer.
    QJsonObject control(const QString& path, const QJsonObject& body = {}, int timeoutMs = 5000);
    QJsonObject get(const QString& path, const QString& token = {}, int timeoutMs = 5000);
    QJsonObject post(const QString& path, const QJsonObject& body, const QString& token = {},
                     int timeoutMs = 5000);

    // Convenience: the super administrator / another user, created through the API.
    bool createSuperUser(const QString& userName = QStringLiteral("admin"),
                         const QString& password = QStringLiteral("Admin@123"));
    bool createUser(const QString& userName, const QString& password, int userType = 2,
                    const QList<int>& rights = {});
    // Logs in and returns the token (empty on failure).
    QString login(const QString& userName, const QString& password);
    // The client logged in as the super administrator, whom it creates: the session
    // (LibWebCommMgr) and the client data loaded from this service; false, with the
    // failing step written to the log, when any step fails.
    bool logInClient();

private:
    QTemporaryDir m_dataDir;
    QString m_mediaDir;
    bool m_controlRoutes = true;
    int m_demoDevices = 0;
    bool m_activity = false;
    double m_activityRate = 0;
    QThread* m_thread = nullptr;
    QObject* m_anchor = nullptr; // lives in m_thread; the context of calls into it
    KvServiceCore* m_core = nullptr;
    quint16 m_port = 0;
};
