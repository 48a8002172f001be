#pragma once

#include <QJsonObject>
#include <QStringList>

class ActivityGenerator;
class ExportManager;
class LoginThrottle;
class SdkHub;
class ServiceSessions;
class ServiceState;

// What the route sets work on; owned by KvServiceCore, which outlives them.
struct ServiceContext
{
    ServiceState* state = nullptr;
    ServiceSessions* sessions = nullptr;
    SdkHub* sdk = nullptr;
    ExportManager* exports = nullptr;
    ActivityGenerator* activity = nullptr;
    LoginThrottle* throttle = nullptr;
    QJsonObject load;          // the client's last load report
    QStringList clientFolders; // KvServiceOptions::clientFolders
};
