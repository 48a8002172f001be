#pragma once

#include "service/RouteTable.h"

struct ServiceContext;

// Routes for tests and demos that act as devices, the system or an administrator would.
// Only added when the service is started with them (KvServiceOptions::controlRoutes).
class ControlRoutes
{
public:
    explicit ControlRoutes(ServiceContext& context) : m_ctx(context) {}
    void addTo(RouteTable& table);

private:
    QHttpServerResponse notify(const RouteCall& call);
    QHttpServerResponse deviceStatus(const RouteCall& call);
    QHttpServerResponse channelName(const RouteCall& call);
    QHttpServerResponse disk(const RouteCall& call);
    QHttpServerResponse rights(const RouteCall& call);
    QHttpServerResponse putUser(const RouteCall& call);
    QHttpServerResponse dropSdk(const RouteCall& call);
    QHttpServerResponse logoutUser(const RouteCall& call);
    QHttpServerResponse event(const RouteCall& call);
    QHttpServerResponse activity(const RouteCall& call);

    ServiceContext& m_ctx;
};
