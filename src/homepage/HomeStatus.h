#pragma once

#include "ClientData.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>

#include <vector>

// What the status strip of the home page shows, worked out without widgets.
namespace HomeStatus {

// Devices and channels by state. A device counts as online while at least one of its
// channels is online (a device without channels: its own online flag), offline
// otherwise. Channel status 1 is online, anything else offline.
struct DeviceCounts
{
    int devicesOnline = 0;
    int devicesOffline = 0;
    int channelsOnline = 0;
    int channelsOffline = 0;
    bool operator==(const DeviceCounts& other) const
    {
        return devicesOnline == other.devicesOnline && devicesOffline == other.devicesOffline &&
               channelsOnline == other.channelsOnline && channelsOffline == other.channelsOffline;
    }
};
DeviceCounts countDevices(const std::vector<ClientData::Group>& groups);

// One event of the service's list (GET /api/events).
struct EventRow
{
    int id = 0;
    qint64 time = 0; // seconds since 1970, UTC
    QString deviceName;
    QString channelName;
    QString description;
    bool acknowledged = false;
};

// The strip's reading of an answer of GET /api/events: whether it was one (code 0 with
// an "events" array), how many events are not acknowledged, and the newest events
// (the service lists newest first) up to newestCount. Members of the wrong type read as
// empty, a time that is no number of seconds within 1e15 of 1970 as 0; entries that are
// not objects are skipped.
struct EventSummary
{
    bool valid = false;
    int code = -1; // the service's result code; -1 when the text is no answer
    int unacknowledged = 0;
    QList<EventRow> newest;
};
EventSummary summarizeEvents(const QByteArray& answer, int newestCount = 5);

// When an event happened, for its row: the time alone for an event of the same local day
// as now, the date and time otherwise, both in the locale's short formats.
QString eventTimeText(qint64 eventTime, qint64 now, const QLocale& locale);
// The place of an event: the channel's name, after the device's name unless the
// channel's name already begins with it (so the device is named once).
QString eventPlaceText(const EventRow& row);
// A whole row: time, two spaces, the place, then a dash and the description.
QString eventRowText(const EventRow& row, qint64 now, const QLocale& locale);

} // namespace HomeStatus
