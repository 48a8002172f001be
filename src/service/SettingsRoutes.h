#pragma once

#include "service/RouteTable.h"

struct ServiceContext;

// The service's status, the client's load report, the system settings and the system log.
class SettingsRoutes
{
public:
    explicit SettingsRoutes(ServiceContext& context) : m_ctx(context) {}
    void addTo(RouteTable& table);

private:
    QHttpServerResponse status(const RouteCall& call);
    QHttpServerResponse reportLoad(const RouteCall& call);
    QHttpServerResponse changeSettings(const RouteCall& call);
    QHttpServerResponse addLog(const RouteCall& call);

    ServiceContext& m_ctx;
};
