#include "service/EventRoutes.h"

#include "service/ServiceCodes.h"
#include "service/ServiceContext.h"
#include "service/ServiceHttp.h"
#include "service/ServiceState.h"

#include <QFile>
#include <QUrlQuery>

namespace {

using Method = QHttpServerRequest::Method;
using namespace ServiceCode;
using ServiceHttp::answer;

// A whole number from a query item; -1 when absent or not a number.
qint64 numberOf(const QUrlQuery& query, const QString& key)
{
    bool ok = false;
    // The whole text must be a number: "12" gives 12, while "12a" and a missing item both give -1.
    const qint64 value = query.queryItemValue(key).toLongLong(&ok);
    return ok ? value : -1;
}

// Events are read by event retrieval and by the alarm lists; the alarm lists acknowledge.
const QList<Right> kEventReaders{Right::EventRetrieval, Right::AlarmInformation};

} // namespace

void EventRoutes::addTo(RouteTable& table)
{
    using A = Access;
    using B = BodyRule;
    auto bind = [this](QHttpServerResponse (EventRoutes::*handler)(const RouteCall&)) {
        return [this, handler](const RouteCall& call) { return (this->*handler)(call); };
    };
    table.add({Method::Get,
               QStringLiteral("/api/events"),
               A::Login,
               kEventReaders,
               B::None,
               {},
               bind(&EventRoutes::events)});
    table.add({Method::Post,
               QStringLiteral("/api/events/ack"),
               A::Login,
               {Right::AlarmInformation},
               B::JsonObject,
               {},
               bind(&EventRoutes::acknowledge)});
    table.add({Method::Get,
               QStringLiteral("/api/events/<arg>/snapshot"),
               A::Login,
               kEventReaders,
               B::None,
               {},
               bind(&EventRoutes::snapshot)});
    table.add({Method::Get,
               QStringLiteral("/api/alarmconfig"),
               A::Login,
               {},
               B::None,
               {},
               [this](const RouteCall&) {
                   return answer(Ok, {{QStringLiteral("config"), m_ctx.state->alarmConfig()}});
               }});
    table.add({Method::Post,
               QStringLiteral("/api/alarmconfig"),
               A::Login,
               {Right::AlarmConfiguration},
               B::JsonObject,
               {{"soundFile", TextBounds::kPath}, {"channelId", TextBounds::kName}},
               bind(&EventRoutes::setAlarmConfig)});
}

QHttpServerResponse EventRoutes::events(const RouteCall& call)
{
    const QUrlQuery query = call.request.query();
    ServiceState::EventFilter filter;
    filter.start = numberOf(query, QStringLiteral("start"));
    filter.end = numberOf(query, QStringLiteral("end"));
    filter.channelId = query.queryItemValue(QStringLiteral("channelId"));
    filter.eventType = int(numberOf(query, QStringLiteral("eventType")));
    filter.afterId = ServiceState::EventFilter::afterIdOf(double(numberOf(query, QStringLiteral("since"))));
    return answer(Ok, {{QStringLiteral("events"), m_ctx.state->events(filter)}});
}

QHttpServerResponse EventRoutes::acknowledge(const RouteCall& call)
{
    QList<int> ids;
    const bool all = call.body.value(QStringLiteral("all")).toBool();
    // An empty id list is what tells the state to acknowledge everything, so it may only come from
    // "all". A body with "ids": [] is therefore refused instead of acknowledging every event.
    if (!all && (!ServiceHttp::intList(call.body.value(QStringLiteral("ids")), &ids) || ids.isEmpty()))
        return answer(BadRequest);
    return answer(Ok, {{QStringLiteral("acknowledged"), m_ctx.state->acknowledge(all ? QList<int>() : ids)}});
}

QHttpServerResponse EventRoutes::snapshot(const RouteCall& call)
{
    bool ok = false;
    const int id = call.args.value(0).toInt(&ok);
    // An id that is not a number is treated like an unknown event. The file path comes from the
    // event, not from the request, and a picture that can't be opened is also NotFound.
    const QJsonObject event = ok ? m_ctx.state->event(id) : QJsonObject();
    QFile file(event.value(QStringLiteral("snapshotPath")).toString());
    if (event.isEmpty() || !file.open(QIODevice::ReadOnly))
        return answer(NotFound);
    return QHttpServerResponse(QByteArrayLiteral("image/png"), file.readAll());
}

QHttpServerResponse EventRoutes::setAlarmConfig(const RouteCall& call)
{
    if (!m_ctx.state->updateAlarmConfig(call.body))
        return answer(BadRequest);
    // The configuration is read back after the update, so the client sees what the state now
    // holds.
    return answer(Ok, {{QStringLiteral("config"), m_ctx.state->alarmConfig()}});
}
