#include "homepage/HomeStatus.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace {
// Far beyond any event's time (some thirty million years), still well inside qint64.
constexpr double kLatestSeconds = 1e15;
} // namespace

namespace HomeStatus {

DeviceCounts countDevices(const std::vector<ClientData::Group>& groups)
{
    DeviceCounts counts;
    for (const ClientData::Group& group : groups) {
        for (const ClientData::Device& device : group.devices) {
            // Starts true only for a device without channels; otherwise the channels alone decide.
            // Channels with status 1 and 0 make one device online, one channel online and one
            // offline.
            bool anyOnline = device.channels.empty() && device.online;
            for (const ClientData::Channel& channel : device.channels) {
                if (channel.status == 1) {
                    ++counts.channelsOnline;
                    anyOnline = true;
                } else {
                    ++counts.channelsOffline;
                }
            }
            // The conditional picks the counter itself, so the increment lands in counts.
            ++(anyOnline ? counts.devicesOnline : counts.devicesOffline);
        }
    }
    return counts;
}

EventSummary summarizeEvents(const QByteArray& answer, int newestCount)
{
    EventSummary summary;
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    if (!document.isObject())
        return summary;
    const QJsonObject object = document.object();
    const QJsonValue code = object.value(QStringLiteral("code"));
    if (!code.isDouble())
        return summary;
    // A number that is not whole also reads as -1, and so fails the test for 0 below.
    summary.code = code.toInt(-1);
    const QJsonValue events = object.value(QStringLiteral("events"));
    if (summary.code != 0 || !events.isArray())
        return summary;
    // Set before the loop, so an empty array is a valid answer with no events, distinct from one
    // that could not be read.
    summary.valid = true;
    for (const QJsonValue& value : events.toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject event = value.toObject();
        EventRow row;
        row.id = event.value(QStringLiteral("id")).toInt();
        // A time outside any date (or no number) reads as 0, never cast out of range.
        const double time = event.value(QStringLiteral("time")).toDouble();
        // The range is tested before the cast because converting a double that does not fit qint64
        // is undefined. Fractions are cut off: 1700000000.9 becomes 1700000000.
        row.time = std::isfinite(time) && std::abs(time) < kLatestSeconds ? qint64(time) : 0;
        row.deviceName = event.value(QStringLiteral("deviceName")).toString();
        row.channelName = event.value(QStringLiteral("channelName")).toString();
        row.description = event.value(QStringLiteral("description")).toString();
        row.acknowledged = event.value(QStringLiteral("acknowledged")).toBool();
        // Counted for every event object, also past the newestCount limit: eight open events with
        // a limit of five give five rows and a count of 8. A missing flag reads as not
        // acknowledged.
        if (!row.acknowledged)
            ++summary.unacknowledged;
        if (summary.newest.size() < newestCount)
            summary.newest.append(row);
    }
    return summary;
}

QString eventTimeText(qint64 eventTime, qint64 now, const QLocale& locale)
{
    const QDateTime when = QDateTime::fromSecsSinceEpoch(eventTime).toLocalTime();
    const QDateTime today = QDateTime::fromSecsSinceEpoch(now).toLocalTime();
    // Calendar days are compared, not elapsed time: at 00:01 an event from 23:59 is already shown
    // with its date.
    if (when.date() == today.date())
        return locale.toString(when.time(), QLocale::ShortFormat);
    return locale.toString(when, QLocale::ShortFormat);
}

QString eventPlaceText(const EventRow& row)
{
    const QString device = row.deviceName.trimmed();
    const QString channel = row.channelName.trimmed();
    if (device.isEmpty())
        return channel;
    if (channel.isEmpty())
        return device;
    // Device "Gate" with channel "gate left" gives "gate left"; with channel "Door" it gives both
    // names, separated by a dot.
    if (channel.startsWith(device, Qt::CaseInsensitive))
        return channel;
    return device + QStringLiteral(" \u00b7 ") + channel;
}

QString eventRowText(const EventRow& row, qint64 now, const QLocale& locale)
{
    QString text = eventTimeText(row.time, now, locale) + QStringLiteral("  ") + eventPlaceText(row);
    // A description of blanks alone adds no dash, so the line ends with the place.
    if (!row.description.trimmed().isEmpty())
        text += QStringLiteral(" \u2014 ") + row.description.trimmed();
    return text;
}

} // namespace HomeStatus
