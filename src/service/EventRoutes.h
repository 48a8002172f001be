/*
 * Declares request handlers that each take a RouteCall and return a response, working on one
 * ServiceContext that is held by reference and so must outlive the object.
 */
#pragma once

#include "service/RouteTable.h"

struct ServiceContext;

// Kept events, their pictures and acknowledgement; the alarm configuration.
class EventRoutes
{
public:
    explicit EventRoutes(ServiceContext& context) : m_ctx(context) {}
    void addTo(RouteTable& table);

private:
    QHttpServerResponse events(const RouteCall& call);
    QHttpServerResponse acknowledge(const RouteCall& call);
    QHttpServerResponse snapshot(const RouteCall& call);
    QHttpServerResponse setAlarmConfig(const RouteCall& call);

    ServiceContext& m_ctx;
};
