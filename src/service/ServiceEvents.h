#pragma once

#include <QJsonObject>
#include <QString>

class ServiceState;
class SdkHub;
struct ChannelRef;

// Changes that reach every SDK link, shared by the control routes and the activity
// generator.
namespace ServiceEvents {

// Stores the status and pushes a "devStatus" frame. False for an unknown channel.
bool changeStatus(ServiceState* state, SdkHub* sdk, const QString& deviceGuid, int channelNo, int status);

// Keeps the alarm as an event with its snapshot, pushes an "event" frame and the
// "vms.notify.alarm" notification (the stored event), and logs the alarm. Returns the event.
QJsonObject raiseAlarm(ServiceState* state, SdkHub* sdk, const ChannelRef& channel, int eventType,
                       const QString& description);

} // namespace ServiceEvents
