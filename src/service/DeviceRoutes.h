#pragma once

#include "service/RouteTable.h"

struct ServiceContext;

// The device tree and renames, a device's access data, the record schedule, the
// electronic map.
class DeviceRoutes
{
public:
    explicit DeviceRoutes(ServiceContext& context) : m_ctx(context) {}
    void addTo(RouteTable& table);

private:
    QHttpServerResponse rename(const RouteCall& call);
    QHttpServerResponse access(const RouteCall& call);
    QHttpServerResponse setRecordPlan(const RouteCall& call);
    QHttpServerResponse placeOnMap(const RouteCall& call);
    QHttpServerResponse mapAnswer() const;
    void pushRename(const QString& guid, const QString& name);

    ServiceContext& m_ctx;
};
