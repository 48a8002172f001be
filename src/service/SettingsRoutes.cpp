/*
 * Answers the HTTP requests for the service's status, the load figures, the settings and the log.
 * addTo enters each method and path in the route table with who may call it, the right it takes,
 * the kind of body it expects and the bounds of its texts; the handlers themselves look only at
 * single members. Settings and log entries live behind m_ctx.state, while the load figures sit
 * directly in m_ctx. A change of settings is also announced through m_ctx.sdk.
 */
#include "service/SettingsRoutes.h"

#include "service/SdkHub.h"
#include "service/ServiceCodes.h"
#include "service/ServiceContext.h"
#include "service/ServiceHttp.h"
#include "service/ServiceState.h"

#include <QDateTime>

namespace {

using Method = QHttpServerRequest::Method;
using namespace ServiceCode;
using ServiceHttp::answer;

} // namespace

void SettingsRoutes::addTo(RouteTable& table)
{
    using A = Access;
    using B = BodyRule;
    // Wraps a private member function as a plain callable for the table. The lambda holds this, so
    // the SettingsRoutes object has to live as long as the table can call its handlers.
    auto bind = [this](QHttpServerResponse (SettingsRoutes::*handler)(const RouteCall&)) {
        return [this, handler](const RouteCall& call) { return (this->*handler)(call); };
    };
    table.add({Method::Get,
               QStringLiteral("/api/status"),
               A::Public,
               {},
               B::None,
               {},
               bind(&SettingsRoutes::status)});
    table.add({Method::Get, QStringLiteral("/api/cpu"), A::Login, {}, B::None, {}, [this](const RouteCall&) {
                   return answer(Ok, m_ctx.load);
               }});
    table.add({Method::Post,
               QStringLiteral("/api/cpu"),
               A::Login,
               {},
               B::JsonObject,
               {},
               bind(&SettingsRoutes::reportLoad)});
    // The client reads the settings before anyone logs in (language, picture format).
    table.add(
        {Method::Get, QStringLiteral("/api/settings"), A::Public, {}, B::None, {}, [this](const RouteCall&) {
             return answer(Ok, m_ctx.state->settings());
         }});
    // Reading the settings is public, writing them takes the Settings right. The bounds differ by
    // member: a downloadPath may run to 1024 units, a language code to 256.
    table.add({Method::Post,
               QStringLiteral("/api/settings"),
               A::Login,
               {Right::Settings},
               B::JsonObject,
               {{"language", TextBounds::kDescription},
                {"imageType", TextBounds::kDescription},
                {"downloadPath", TextBounds::kPath}},
               bind(&SettingsRoutes::changeSettings)});
    table.add({Method::Get,
               QStringLiteral("/api/systemlog"),
               A::Login,
               {Right::SystemLog},
               B::None,
               {},
               [this](const RouteCall&) {
                   return answer(Ok, {{QStringLiteral("logs"), m_ctx.state->logs()}});
               }});
    // Every client writes its user's actions into the log; reading it is the log right's.
    table.add({Method::Post,
               QStringLiteral("/api/systemlog"),
               A::Login,
               {},
               B::JsonObject,
               {{"node", TextBounds::kName}},
               bind(&SettingsRoutes::addLog)});
}

QHttpServerResponse SettingsRoutes::status(const RouteCall&)
{
    // Needs no login, so a client can learn from superUser whether the first account still has to
    // be created.
    return answer(Ok,
                  {{QStringLiteral("service"), QStringLiteral("kvservice")},
                   {QStringLiteral("version"), QStringLiteral("1.0.0")},
                   {QStringLiteral("superUser"), m_ctx.state->hasSuperUser()},
                   {QStringLiteral("language"), m_ctx.state->settings().value(QStringLiteral("language"))}});
}

QHttpServerResponse SettingsRoutes::reportLoad(const RouteCall& call)
{
    if (!call.body.value(QStringLiteral("cpu")).isDouble())
        return answer(BadRequest);
    m_ctx.load = {{QStringLiteral("cpu"), call.body.value(QStringLiteral("cpu")).toInt()},
                  {QStringLiteral("memory"), call.body.value(QStringLiteral("memory")).toDouble()}};
    return answer(Ok);
}

QHttpServerResponse SettingsRoutes::changeSettings(const RouteCall& call)
{
    if (!m_ctx.state->updateSettings(call.body))
        return answer(BadRequest);
    // Sent only once the update was accepted, and read back from the state, so listeners get the
    // settings as they now stand and not just the members the caller sent.
    m_ctx.sdk->notify(QStringLiteral("vms.notify.system"), ServiceHttp::compact(m_ctx.state->settings()));
    return answer(Ok, m_ctx.state->settings());
}

QHttpServerResponse SettingsRoutes::addLog(const RouteCall& call)
{
    if (!call.body.value(QStringLiteral("type")).isDouble() ||
        !call.body.value(QStringLiteral("description")).isDouble())
        return answer(BadRequest);
    // Time and user name are filled in here and not taken from the body, so a client cannot choose
    // them. Both type and description are stored as numbers.
    m_ctx.state->addLog(
        {{QStringLiteral("time"), QDateTime::currentSecsSinceEpoch()},
         {QStringLiteral("userName"), call.user},
         {QStringLiteral("type"), call.body.value(QStringLiteral("type")).toInt()},
         {QStringLiteral("description"), call.body.value(QStringLiteral("description")).toInt()},
         {QStringLiteral("node"), ServiceHttp::text(call.body, "node")}});
    return answer(Ok);
}
