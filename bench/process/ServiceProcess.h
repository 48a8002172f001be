#pragma once

#include "ChildProgram.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

// The local service as its own process (kvservice beside the benchmark), on a free port
// of 127.0.0.1, with a data folder of its own and the activity generator off, so that
// the client's figures do not include it. Every blocking call waits a bounded time.
class ServiceProcess
{
public:
    ServiceProcess() = default;
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // Starts the service and waits until it listens; false (with errorString()) if not.
    // extraArguments come after the service's own (a later --activity wins), e.g.
    // {"--demo-devices", "1000"} or {"--activity", "on", "--activity-rate", "10"}.
    bool start(const QString& dataDir, int timeoutMs = 20000, const QStringList& extraArguments = {});
    void stop();

    quint16 port() const { return m_port; }
    qint64 pid() const { return m_program.pid(); }
    QUrl url(const QString& path) const;
    QString errorString() const { return m_error; }

    // The super administrator with the security questions answered, so that a login
    // does not ask for them. False on a refusal or time-out.
    bool createAdministrator(const QString& userName, const QString& password);
    // Logs in and returns the session token (empty on failure).
    QString login(const QString& userName, const QString& password);

private:
    // 20 s: a password hash on a machine busy with other work takes more than the usual
    // tenth of a second.
    QJsonObject post(const QString& path, const QJsonObject& body, const QString& token = {},
                     int timeoutMs = 20000);

    ChildProgram m_program;
    quint16 m_port = 0;
    QString m_error;
};
