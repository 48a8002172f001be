#include "service/ControlRoutes.h"

#include "service/ActivityGenerator.h"
#include "service/SdkHub.h"
#include "service/ServiceCodes.h"
#include "service/ServiceContext.h"
#include "service/ServiceEvents.h"
#include "service/ServiceHttp.h"
#include "service/ServiceSessions.h"
#include "service/ServiceState.h"

namespace {

using Method = QHttpServerRequest::Method;
using namespace ServiceCode;
using ServiceHttp::answer;
using ServiceHttp::compact;
using ServiceHttp::text;

// Sends the name in two shapes, a broadcast with channel id and number and a notification with
// guid and displayName. The channel must already carry its new name, so this comes after the
// rename.
void pushChannelName(SdkHub* sdk, const ChannelRef& channel)
{
    sdk->broadcast({{QStringLiteral("type"), QStringLiteral("channelName")},
                    {QStringLiteral("channelId"), channel.channelGuid},
                    {QStringLiteral("channelNo"), channel.channelNo},
                    {QStringLiteral("name"), channel.name}});
    // As for a rename from a page: the clients' trees and pages follow the key too.
    sdk->notify(QStringLiteral("vms.notify.channel.1"),
                compact({{QStringLiteral("guid"), channel.channelGuid},
                         {QStringLiteral("displayName"), channel.name}}));
}

} // namespace

void ControlRoutes::addTo(RouteTable& table)
{
    using Handler = QHttpServerResponse (ControlRoutes::*)(const RouteCall&);
    auto control = [this, &table](const char* path, Handler handler, QList<TextBound> bounds = {}) {
        table.add({Method::Post,
                   QString::fromLatin1(path),
                   Access::Public,
                   {},
                   BodyRule::JsonObjectOrEmpty,
                   std::move(bounds),
                   [this, handler](const RouteCall& call) { return (this->*handler)(call); }});
    };
    control("/control/notify", &ControlRoutes::notify,
            {{"key", TextBounds::kName}, {"value", TextBounds::kNotifyValue}});
    control("/control/devstatus", &ControlRoutes::deviceStatus, {{"deviceGuid", TextBounds::kName}});
    control("/control/channelname", &ControlRoutes::channelName,
            {{"channelId", TextBounds::kName}, {"name", TextBounds::kName}});
    control("/control/disk", &ControlRoutes::disk);
    control("/control/rights", &ControlRoutes::rights, {{"userName", TextBounds::kName}});
    control("/control/user", &ControlRoutes::putUser,
            {{"userName", TextBounds::kName}, {"password", TextBounds::kSecret}});
    control("/control/drop-sdk", &ControlRoutes::dropSdk);
    control("/control/logout-user", &ControlRoutes::logoutUser, {{"userName", TextBounds::kName}});
    control("/control/event", &ControlRoutes::event,
            {{"channelGuid", TextBounds::kName}, {"description", TextBounds::kDescription}});
    control("/control/activity", &ControlRoutes::activity);
}

QHttpServerResponse ControlRoutes::notify(const RouteCall& call)
{
    const QJsonValue value = call.body.value(QStringLiteral("value"));
    if (text(call.body, "key").isEmpty())
        return answer(BadRequest);
    // An object is sent as compact JSON text, anything else as its plain string: the number 5
    // becomes "5", and a missing value becomes an empty string.
    m_ctx.sdk->notify(text(call.body, "key"),
                      value.isObject() ? compact(value.toObject()) : value.toVariant().toString());
    return answer(Ok, {{QStringLiteral("links"), m_ctx.sdk->linkCount()}});
}

QHttpServerResponse ControlRoutes::deviceStatus(const RouteCall& call)
{
    // A missing channelNo or status reads as 0, so a body without a status asks for status 0.
    const bool ok = ServiceEvents::changeStatus(m_ctx.state, m_ctx.sdk, text(call.body, "deviceGuid"),
                                                call.body.value(QStringLiteral("channelNo")).toInt(),
                                                call.body.value(QStringLiteral("status")).toInt());
    return answer(ok ? Ok : NotFound);
}

QHttpServerResponse ControlRoutes::channelName(const RouteCall& call)
{
    ChannelRef channel;
    // rename fills in the channel, which the push below needs; without a valid one the answer is
    // NotFound and nothing is sent.
    if (!m_ctx.state->rename(text(call.body, "channelId"), text(call.body, "name"), &channel) ||
        !channel.valid())
        return answer(NotFound);
    pushChannelName(m_ctx.sdk, channel);
    return answer(Ok);
}

QHttpServerResponse ControlRoutes::disk(const RouteCall& call)
{
    QJsonObject sizes;
    // Only these two keys are copied, so the body cannot reach any other setting through this
    // route.
    for (const char* key : {"recordDiskFree", "recordDiskNeeded"}) {
        if (call.body.contains(QLatin1String(key)))
            sizes.insert(QLatin1String(key), call.body.value(QLatin1String(key)));
    }
    if (sizes.isEmpty() || !m_ctx.state->updateSettings(sizes))
        return answer(BadRequest);
    // Read back from the state, as the body may hold only one of the two sizes. With 100 already
    // stored as needed, a body with just 50 free gives full; exactly 100 free does not.
    const QJsonObject settings = m_ctx.state->settings();
    const bool full = settings.value(QStringLiteral("recordDiskFree")).toDouble() <
                      settings.value(QStringLiteral("recordDiskNeeded")).toDouble();
    // Only a disk that is short of space is announced; the clients warn about it.
    if (full)
        m_ctx.sdk->notify(
            QStringLiteral("vms.notify.storage.disk.state"),
            compact(
                {{QStringLiteral("full"), true},
                 {QStringLiteral("recordDiskFree"), settings.value(QStringLiteral("recordDiskFree"))},
                 {QStringLiteral("recordDiskNeeded"), settings.value(QStringLiteral("recordDiskNeeded"))}}));
    return answer(Ok, {{QStringLiteral("full"), full}});
}

QHttpServerResponse ControlRoutes::rights(const RouteCall& call)
{
    QList<int> rights;
    // Parsed before the state is touched, so a list that cannot be read leaves the user's rights
    // as they were.
    if (!ServiceHttp::intList(call.body.value(QStringLiteral("rights")), &rights))
        return answer(BadRequest);
    return answer(m_ctx.state->setRights(text(call.body, "userName"), rights) ? Ok : NotFound);
}

QHttpServerResponse ControlRoutes::putUser(const RouteCall& call)
{
    const QString user = text(call.body, "userName");
    const QString password = text(call.body, "password");
    // An absent or non-integer userType means Operator, while an integer that is neither of the
    // two known types is refused below. Rights may be left out, which stores an empty list; they
    // are not taken over from an existing user.
    const int type = call.body.value(QStringLiteral("userType")).toInt(int(UserType::Operator));
    QList<int> rights;
    if (user.isEmpty() || password.isEmpty() ||
        (type != int(UserType::SuperAdministrator) && type != int(UserType::Operator)) ||
        (call.body.contains(QStringLiteral("rights")) &&
         !ServiceHttp::intList(call.body.value(QStringLiteral("rights")), &rights)))
        return answer(BadRequest);
    const QString super = m_ctx.state->superUserName();
    // There is at most one super administrator by this route: the same name may be put again,
    // another name is answered with Exists.
    if (type == int(UserType::SuperAdministrator) && !super.isEmpty() && super != user)
        return answer(Exists, {}, QStringLiteral("a super administrator exists"));
    // A replaced user with a new password keeps no session opened with the old one.
    const bool newPassword = m_ctx.state->hasUser(user) && !m_ctx.state->checkPassword(user, password);
    // The password comparison above has to come before this call, which would make the new
    // password the stored one and hide the change. If the password stays the same, the sessions
    // stay open even when type or rights differ.
    m_ctx.state->putUser(user, password, type, rights);
    if (newPassword)
        m_ctx.sessions->closeAllOf(user);
    return answer(Ok);
}

QHttpServerResponse ControlRoutes::dropSdk(const RouteCall&)
{
    // Counted before the drop, so the answer tells how many links there were.
    const int links = m_ctx.sdk->linkCount();
    m_ctx.sdk->dropAll();
    return answer(Ok, {{QStringLiteral("links"), links}});
}

QHttpServerResponse ControlRoutes::logoutUser(const RouteCall& call)
{
    const QString user = text(call.body, "userName");
    // The tokens are collected and announced before the sessions close, because both the notices
    // and the count in the answer need them. A user without sessions still gets Ok, with a count
    // of 0.
    const QStringList tokens = m_ctx.sessions->tokensOf(user);
    for (const QString& token : tokens)
        m_ctx.sdk->notify(QStringLiteral("vms.notify.userstatus"), token);
    m_ctx.sessions->closeAllOf(user);
    return answer(Ok, {{QStringLiteral("sessions"), int(tokens.size())}});
}

QHttpServerResponse ControlRoutes::event(const RouteCall& call)
{
    ChannelRef channel = m_ctx.state->channel(text(call.body, "channelGuid"));
    // Only an empty channelGuid falls back to the first channel. An unknown guid is answered with
    // NotFound, as is an empty one when there are no channels.
    if (!channel.valid() && !m_ctx.state->allChannels().isEmpty() && text(call.body, "channelGuid").isEmpty())
        channel = m_ctx.state->allChannels().first();
    if (!channel.valid())
        return answer(NotFound);
    // The default text stands in only for an absent description; one that is present but empty is
    // passed on empty.
    const QString description = call.body.contains(QStringLiteral("description"))
                                    ? text(call.body, "description")
                                    : QStringLiteral("Motion detected");
    // Without an integer eventType the alarm gets type 1, the same type the activity generator
    // raises.
    const QJsonObject event = ServiceEvents::raiseAlarm(
        m_ctx.state, m_ctx.sdk, channel, call.body.value(QStringLiteral("eventType")).toInt(1), description);
    return answer(Ok, {{QStringLiteral("event"), event}});
}

QHttpServerResponse ControlRoutes::activity(const RouteCall& call)
{
    // Anything but a JSON true switches the activity off, an empty body included. Sending true
    // while it is already on restarts its clock and count. The answer reports the timer's actual
    // state, not the request.
    m_ctx.activity->setOn(call.body.value(QStringLiteral("on")).toBool());
    return answer(Ok, {{QStringLiteral("on"), m_ctx.activity->isOn()}});
}
