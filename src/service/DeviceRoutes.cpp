#include "service/DeviceRoutes.h"

#include "service/SdkHub.h"
#include "service/ServiceCodes.h"
#include "service/ServiceContext.h"
#include "service/ServiceHttp.h"
#include "service/ServiceState.h"

#include <QJsonArray>

namespace {

using Method = QHttpServerRequest::Method;
using namespace ServiceCode;
using ServiceHttp::answer;
using ServiceHttp::compact;
using ServiceHttp::text;

} // namespace

void DeviceRoutes::addTo(RouteTable& table)
{
    using A = Access;
    using B = BodyRule;
    auto bind = [this](QHttpServerResponse (DeviceRoutes::*handler)(const RouteCall&)) {
        return [this, handler](const RouteCall& call) { return (this->*handler)(call); };
    };
    table.add(
        {Method::Get, QStringLiteral("/api/devices"), A::Login, {}, B::None, {}, [this](const RouteCall&) {
             return answer(Ok, m_ctx.state->devicesForClient());
         }});
    // The device tree is device management's (checked by the handler, which knows what the
    // guid names); anyone may name their own views.
    table.add({Method::Post,
               QStringLiteral("/api/devices/rename"),
               A::Login,
               {},
               B::JsonObject,
               {{"guid", TextBounds::kName}, {"name", TextBounds::kName}},
               bind(&DeviceRoutes::rename)});
    table.add({Method::Get,
               QStringLiteral("/api/devices/<arg>/access"),
               A::Login,
               {Right::DeviceManagement},
               B::None,
               {},
               bind(&DeviceRoutes::access)});
    table.add(
        {Method::Get, QStringLiteral("/api/recordplan"), A::Login, {}, B::None, {}, [this](const RouteCall&) {
             return answer(Ok, {{QStringLiteral("plans"), m_ctx.state->recordPlans()}});
         }});
    table.add({Method::Post,
               QStringLiteral("/api/recordplan"),
               A::Login,
               {Right::RecordSchedule},
               B::JsonObject,
               {{"channelId", TextBounds::kName}, {"channelIds", TextBounds::kName}},
               bind(&DeviceRoutes::setRecordPlan)});
    table.add({Method::Get, QStringLiteral("/api/emap"), A::Login, {}, B::None, {}, [this](const RouteCall&) {
                   return mapAnswer();
               }});
    table.add({Method::Post,
               QStringLiteral("/api/emap"),
               A::Login,
               {Right::ElectronicMap},
               B::JsonObject,
               {{"deviceGuid", TextBounds::kName}},
               bind(&DeviceRoutes::placeOnMap)});
}

// Compares each group before the devices in it, sends one notification for the first match and
// stops. A guid found among neither sends nothing. Channels are not searched, as rename announces
// those itself.
void DeviceRoutes::pushRename(const QString& guid, const QString& name)
{
    // Which kind of node it was decides the notification the clients expect.
    const QJsonObject tree = m_ctx.state->devicesForClient();
    for (const QJsonValue& g : tree.value(QStringLiteral("groups")).toArray()) {
        const QJsonObject group = g.toObject();
        if (group.value(QStringLiteral("guid")).toString() == guid) {
            m_ctx.sdk->notify(
                QStringLiteral("vms.notify.group.1"),
                compact({{QStringLiteral("guid"), guid}, {QStringLiteral("displayName"), name}}));
            return;
        }
        for (const QJsonValue& d : group.value(QStringLiteral("devices")).toArray()) {
            if (d.toObject().value(QStringLiteral("guid")).toString() == guid) {
                // The client reloads its device tree on "device.0"; "device.1" would carry
                // the device's credentials, which stay in the service.
                m_ctx.sdk->notify(QStringLiteral("vms.notify.device.0"),
                                  compact({{QStringLiteral("guid"), guid}}));
                return;
            }
        }
    }
}

QHttpServerResponse DeviceRoutes::rename(const RouteCall& call)
{
    const QString guid = text(call.body, "guid");
    const QString name = text(call.body, "name");
    // Trimming is only for the test: a name of nothing but spaces is refused, while " Hall " is
    // passed on with its spaces.
    if (guid.isEmpty() || name.trimmed().isEmpty())
        return answer(BadRequest);
    // The right is checked before the state is touched, so a refused rename changes nothing. A
    // guid outside the tree needs no right here and goes on to the rename, which answers NotFound
    // if it fails.
    if (m_ctx.state->inDeviceTree(guid) && !m_ctx.state->hasRight(call.user, int(Right::DeviceManagement)))
        return answer(Forbidden);
    ChannelRef channel;
    if (!m_ctx.state->rename(guid, name, &channel))
        return answer(NotFound);
    // A valid channel means that the guid named a channel. It is announced twice, as a broadcast
    // and as a notification, both with the name the state handed back. Any other node goes to
    // pushRename with the name from the request.
    if (channel.valid()) {
        m_ctx.sdk->broadcast({{QStringLiteral("type"), QStringLiteral("channelName")},
                              {QStringLiteral("channelId"), channel.channelGuid},
                              {QStringLiteral("channelNo"), channel.channelNo},
                              {QStringLiteral("name"), channel.name}});
        m_ctx.sdk->notify(QStringLiteral("vms.notify.channel.1"),
                          compact({{QStringLiteral("guid"), channel.channelGuid},
                                   {QStringLiteral("displayName"), channel.name}}));
    } else {
        pushRename(guid, name);
    }
    return answer(Ok);
}

QHttpServerResponse DeviceRoutes::access(const RouteCall& call)
{
    // An empty object from the state stands for a device it cannot give access data for.
    const QJsonObject access = m_ctx.state->deviceAccess(call.args.value(0));
    return access.isEmpty() ? answer(NotFound) : answer(Ok, access);
}

QHttpServerResponse DeviceRoutes::setRecordPlan(const RouteCall& call)
{
    QList<int> days;
    QStringList channels;
    // A plan needs exactly seven whole numbers; six or eight are refused before any channel is
    // looked at.
    if (!ServiceHttp::intList(call.body.value(QStringLiteral("days")), &days) || days.size() != 7)
        return answer(BadRequest);
    // An array in channelIds wins and channelId is then ignored. An entry that is not a string
    // becomes an empty id and goes through the same lookup as the others.
    if (call.body.value(QStringLiteral("channelIds")).isArray()) {
        for (const QJsonValue& v : call.body.value(QStringLiteral("channelIds")).toArray())
            channels.append(v.toString());
    } else {
        channels.append(text(call.body, "channelId"));
    }
    // Every id is looked up before the first plan is written. With one known and one unknown id
    // the answer is NotFound and the known channel keeps its old plan; a single merged loop would
    // already have changed it.
    for (const QString& id : std::as_const(channels)) {
        if (!m_ctx.state->channel(id).valid())
            return answer(NotFound, {}, QStringLiteral("unknown channel"));
    }
    for (const QString& id : std::as_const(channels)) {
        if (!m_ctx.state->setRecordPlan(id, days))
            return answer(BadRequest);
    }
    return answer(Ok, {{QStringLiteral("plans"), m_ctx.state->recordPlans()}});
}

QHttpServerResponse DeviceRoutes::mapAnswer() const
{
    // The picture and its 1200 x 800 size are fixed here; only the positions come from the state.
    const QJsonObject map{{QStringLiteral("picture"), QStringLiteral("/web/static/img/emap.svg")},
                          {QStringLiteral("width"), 1200},
                          {QStringLiteral("height"), 800}};
    return answer(Ok,
                  {{QStringLiteral("map"), map}, {QStringLiteral("positions"), m_ctx.state->mapPositions()}});
}

QHttpServerResponse DeviceRoutes::placeOnMap(const RouteCall& call)
{
    const QString device = text(call.body, "deviceGuid");
    if (device.isEmpty())
        return answer(BadRequest);
    // This comes before the remove branch, so removing an unknown device is NotFound too.
    if (!m_ctx.state->hasDevice(device))
        return answer(NotFound);
    const QJsonValue x = call.body.value(QStringLiteral("x"));
    const QJsonValue y = call.body.value(QStringLiteral("y"));
    if (call.body.value(QStringLiteral("remove")).toBool())
        m_ctx.state->removeMapPosition(device);
    else if (!x.isDouble() || !y.isDouble() ||
             !m_ctx.state->setMapPosition(device, x.toDouble(), y.toDouble()))
        return answer(BadRequest);
    return mapAnswer();
}
