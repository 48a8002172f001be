/*
 * Carries a change of channel status or a new alarm from the stored state out to the SDK links.
 * Both functions go to ServiceState first and to SdkHub second, so a link is told of a change only
 * after the state has taken it. An alarm passes through more stages: event record, picture, log
 * entry, pushed frame, notification. Nothing is kept between calls.
 */
#include "service/ServiceEvents.h"

#include "service/EventSnapshot.h"
#include "service/SdkHub.h"
#include "service/ServiceLog.h"
#include "service/ServiceState.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

namespace ServiceEvents {

bool changeStatus(ServiceState* state, SdkHub* sdk, const QString& deviceGuid, int channelNo, int status)
{
    // A false here covers a failed save as well as an unknown channel, and in both cases nothing
    // is pushed.
    if (!state->setChannelStatus(deviceGuid, channelNo, status))
        return false;
    // The channel number becomes a JSON key, so channel 3 going to status 1 is sent as
    // {"<deviceGuid>": {"3": 1}}, the shape statusMap() also returns.
    const QJsonObject channels{{QString::number(channelNo), status}};
    sdk->broadcast({{QStringLiteral("type"), QStringLiteral("devStatus")},
                    {QStringLiteral("data"), QJsonObject{{deviceGuid, channels}}}});
    return true;
}

QJsonObject raiseAlarm(ServiceState* state, SdkHub* sdk, const ChannelRef& channel, int eventType,
                       const QString& description)
{
    // Read once, so that the event, its picture and the log entry carry the same second.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonObject event{{QStringLiteral("eventType"), eventType},
                            {QStringLiteral("deviceGuid"), channel.deviceGuid},
                            {QStringLiteral("channelGuid"), channel.channelGuid},
                            {QStringLiteral("channelNo"), channel.channelNo},
                            {QStringLiteral("channelName"), channel.name},
                            {QStringLiteral("time"), now},
                            {QStringLiteral("description"), description}};
    const QJsonObject stored = state->addEvent(event);
    // The picture exists before anyone hears of the event.
    if (!EventSnapshot::write(stored.value(QStringLiteral("snapshotPath")).toString(), channel.channelGuid,
                              channel.channelNo, now, eventType))
        qCWarning(lcService) << "cannot write the snapshot of event"
                             << stored.value(QStringLiteral("id")).toInt();
    state->addLog({{QStringLiteral("time"), now},
                   {QStringLiteral("userName"), QString()},
                   {QStringLiteral("type"), 1}, // alarm entry
                   {QStringLiteral("description"), eventType},
                   {QStringLiteral("node"), channel.channelGuid}});
    // Built from the event as raised, so the frame lacks the id, device name and snapshot path
    // that addEvent() puts into the stored copy; the notification below carries those.
    QJsonObject frame = event;
    frame.insert(QStringLiteral("type"), QStringLiteral("event"));
    sdk->broadcast(frame);
    sdk->notify(QStringLiteral("vms.notify.alarm"),
                QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    return stored;
}

} // namespace ServiceEvents
