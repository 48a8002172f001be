/*
 * Turns the text of an SDK frame into typed records. parseFrame comes first: it checks that the
 * text is a JSON object and reports its type, which tells which of the other parsers fits that
 * object. The small readers check the kind and range of each member and decide whether it may be
 * absent. Each record parser fills a local record and moves it to the output only after all its
 * checks passed, so a refused frame leaves the caller's record as it was.
 */
#include "SdkMessageParser.h"

#include "platform/kvlogic/SdkLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace SdkMessageParser {
namespace {

// JSON numbers arrive as doubles; only whole numbers in range count as integers.
bool toInt64(const QJsonValue& value, qint64& out)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    // The bound is 2 to the power of 53, up to which a double holds every whole number exactly.
    // 5.0 passes and 5.5 does not. The test must precede the cast, since casting an out-of-range
    // double to an integer is undefined.
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9007199254740992.0)
        return false;
    out = static_cast<qint64>(d);
    return true;
}

bool toInt(const QJsonValue& value, int& out)
{
    qint64 v = 0;
    // The range is tested in 64 bits before narrowing: 3000000000 passes toInt64 but does not fit
    // a 32-bit int and is refused.
    if (!toInt64(value, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    out = static_cast<int>(v);
    return true;
}

// Required text member.
bool readText(const QJsonObject& frame, const char* name, std::string& out)
{
    // An absent member yields an undefined value, which is no string, so it fails just like a
    // wrong kind. Empty text passes.
    const QJsonValue value = frame.value(QLatin1String(name));
    if (!value.isString())
        return false;
    out = value.toString().toStdString();
    return true;
}

// Optional text member: absent or null reads as empty; any other non-text is wrong.
bool readOptionalText(const QJsonObject& frame, const char* name, std::string& out)
{
    const QJsonValue value = frame.value(QLatin1String(name));
    if (value.isUndefined() || value.isNull()) {
        out.clear();
        return true;
    }
    return readText(frame, name, out);
}

// Optional integer member: absent reads as `fallback`.
bool readOptionalInt(const QJsonObject& frame, const char* name, int fallback, int& out)
{
    const QJsonValue value = frame.value(QLatin1String(name));
    // Null takes the fallback too. A value that is present but no integer, such as the text "3",
    // fails instead of falling back.
    if (value.isUndefined() || value.isNull()) {
        out = fallback;
        return true;
    }
    return toInt(value, out);
}

// A message member: text as it stands; an object or array (a service that sends its
// answer as JSON rather than as JSON text) as compact JSON text.
bool readMessage(const QJsonObject& frame, const char* name, std::string& out)
{
    const QJsonValue value = frame.value(QLatin1String(name));
    if (value.isUndefined() || value.isNull()) {
        out.clear();
        return true;
    }
    if (value.isString()) {
        out = value.toString().toStdString();
        return true;
    }
    if (value.isObject()) {
        out = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).toStdString();
        return true;
    }
    if (value.isArray()) {
        out = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact).toStdString();
        return true;
    }
    // Numbers and booleans end here: 5 is refused, while "5" is taken as text.
    return false;
}

// The result is false in every case, so that a parser can log and fail in one return statement.
bool reject(const char* what)
{
    qCDebug(lcKvSdk) << "dropped malformed" << what << "frame";
    return false;
}

} // namespace

// True means a JSON object with a text type, even one not in the table. The type then stays
// Unknown, so callers must look at it as well as at the result. The frame may already be filled
// when false is returned for a missing type.
bool parseFrame(const QByteArray& text, QJsonObject& frame, FrameType& type)
{
    type = FrameType::Unknown;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qCDebug(lcKvSdk) << "dropped frame that is not a JSON object:" << error.errorString();
        return false;
    }
    frame = doc.object();
    const QJsonValue typeValue = frame.value(QLatin1String("type"));
    if (!typeValue.isString())
        return reject("untyped");
    static const struct
    {
        const char* name;
        FrameType type;
    } kTypes[] = {
        {"devStatus", FrameType::DevStatus},
        {"channelName", FrameType::ChannelName},
        {"dataCache", FrameType::DataCache},
        {"response", FrameType::Response},
        {"reply", FrameType::Reply},
        {"event", FrameType::Event},
        {"exportProgress", FrameType::ExportProgress},
        {"welcome", FrameType::Welcome},
    };
    const QString name = typeValue.toString();
    for (const auto& entry : kTypes) {
        // The comparison is case-sensitive: "reply" matches, "Reply" stays Unknown.
        if (name == QLatin1String(entry.name)) {
            type = entry.type;
            return true;
        }
    }
    qCDebug(lcKvSdk) << "ignored frame of unknown type" << name;
    return true;
}

// Reads {"dev1": {"1": 1, "2": 0}} as status 1 for channel 1 and 0 for channel 2 of "dev1". It
// adds to the map it is given without clearing it. A malformed device or channel is skipped and
// the rest kept; only a value that is no object at all fails.
bool parseStatusMap(const QJsonValue& value, PfDevStatusMap& out)
{
    if (!value.isObject())
        return false;
    const QJsonObject devices = value.toObject();
    for (auto dev = devices.begin(); dev != devices.end(); ++dev) {
        if (!dev.value().isObject()) {
            qCDebug(lcKvSdk) << "skipped device status that is not an object";
            continue;
        }
        // The entry is made before the channels are read, so a device without a single valid
        // channel still appears, with an empty map.
        std::map<int, int>& channels = out[dev.key().toStdString()];
        const QJsonObject statusByChannel = dev.value().toObject();
        for (auto ch = statusByChannel.begin(); ch != statusByChannel.end(); ++ch) {
            bool numeric = false;
            const int channelNo = ch.key().toInt(&numeric);
            int status = 0;
            if (!numeric || !toInt(ch.value(), status)) {
                qCDebug(lcKvSdk) << "skipped malformed channel status";
                continue;
            }
            channels[channelNo] = status;
        }
    }
    return true;
}

bool parseDevStatus(const QJsonObject& frame, PfDevStatusMap& out)
{
    // parseStatusMap only adds, so it gets an empty map here; the move then replaces the caller's
    // map whole and no device of an earlier frame lingers.
    PfDevStatusMap map;
    if (!parseStatusMap(frame.value(QLatin1String("data")), map))
        return reject("devStatus");
    out = std::move(map);
    return true;
}

bool parseChannelName(const QJsonObject& frame, ChannelName& out)
{
    ChannelName r;
    if (!readText(frame, "channelId", r.channelId) || !readOptionalInt(frame, "channelNo", 0, r.channelNo) ||
        !readText(frame, "name", r.name))
        return reject("channelName");
    out = std::move(r);
    return true;
}

bool parseDataCache(const QJsonObject& frame, DataCache& out)
{
    DataCache r;
    if (!readText(frame, "key", r.key) || !readMessage(frame, "value", r.value))
        return reject("dataCache");
    out = std::move(r);
    return true;
}

bool parseResponse(const QJsonObject& frame, PF_COMMAND& out)
{
    PF_COMMAND r;
    int cmd = 0;
    int ack = 0;
    // Only cmd is required. The texts default to empty and ack to 0.
    if (!readOptionalText(frame, "sn", r.sn) || !toInt(frame.value(QLatin1String("cmd")), cmd) ||
        !readOptionalText(frame, "devId", r.devId) || !readOptionalInt(frame, "ack", 0, ack) ||
        !readMessage(frame, "msg", r.msg))
        return reject("response");
    r.cmd = cmd;
    r.ack = ack;
    out = std::move(r);
    return true;
}

bool parseReply(const QJsonObject& frame, Reply& out)
{
    Reply r;
    qint64 id = 0;
    // The sign is tested before the cast to unsigned, where -1 would turn into a huge id.
    if (!toInt64(frame.value(QLatin1String("id")), id) || id < 0 ||
        !readOptionalInt(frame, "ack", 0, r.ack) || !readMessage(frame, "msg", r.msg))
        return reject("reply");
    r.id = static_cast<quint64>(id);
    const QJsonValue data = frame.value(QLatin1String("data"));
    // hasData tells a reply without data from one whose data is an empty object: {} gives an empty
    // map with hasData set.
    if (!data.isUndefined() && !data.isNull()) {
        if (!parseStatusMap(data, r.data))
            return reject("reply");
        r.hasData = true;
    }
    out = std::move(r);
    return true;
}

bool parseEvent(const QJsonObject& frame, JW_EVENT_INFO& out)
{
    JW_EVENT_INFO r;
    int eventType = 0;
    int channelNo = 0;
    qint64 time = 0;
    const QJsonValue timeValue = frame.value(QLatin1String("time"));
    // An absent time leaves 0; a time that is present must be a whole number.
    if (!toInt(frame.value(QLatin1String("eventType")), eventType) ||
        !readText(frame, "deviceGuid", r.deviceGuid) ||
        !readOptionalText(frame, "channelGuid", r.channelGuid) ||
        !readOptionalInt(frame, "channelNo", 0, channelNo) ||
        !(timeValue.isUndefined() || toInt64(timeValue, time)) ||
        !readOptionalText(frame, "description", r.description))
        return reject("event");
    r.eventType = eventType;
    r.channelNo = channelNo;
    r.time = time;
    out = std::move(r);
    return true;
}

bool parseExportProgress(const QJsonObject& frame, ExportProgress& out)
{
    ExportProgress r;
    if (!readText(frame, "taskId", r.taskId) || !toInt(frame.value(QLatin1String("progress")), r.progress) ||
        !readText(frame, "state", r.state) || !readOptionalText(frame, "filePath", r.filePath))
        return reject("exportProgress");
    // Progress out of range is clamped, not refused: 120 becomes 100 and -5 becomes 0.
    r.progress = qBound(0, r.progress, 100);
    out = std::move(r);
    return true;
}

} // namespace SdkMessageParser
