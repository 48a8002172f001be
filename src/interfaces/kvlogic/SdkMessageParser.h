#pragma once

#include "IPfRequest.h"
#include "KvLogicGlobal.h"
#include "KvTypes.h"

#include <QByteArray>
#include <QJsonObject>

#include <cstdint>
#include <string>

// Readers of the frames the local service sends on the SDK link. Each takes the parsed
// frame object and fills its record; anything malformed (missing members, wrong types)
// makes it return false with a debug line, never throw or crash.
namespace SdkMessageParser {

enum class FrameType
{
    Unknown,
    DevStatus,
    ChannelName,
    DataCache,
    Response,
    Reply,
    Event,
    ExportProgress,
    Welcome // the service's greeting of an accepted link; carries nothing
};

struct ChannelName
{
    std::string channelId;
    int channelNo = 0;
    std::string name;
};

struct DataCache
{
    std::string key;
    std::string value;
};

struct Reply
{
    quint64 id = 0;
    int ack = 0;
    std::string msg;
    bool hasData = false;
    PfDevStatusMap data;
};

struct ExportProgress
{
    std::string taskId;
    int progress = 0;
    std::string state;
    std::string filePath;
};

// One text frame: a JSON object with a text "type". False for anything else.
KVLOGIC_EXPORT bool parseFrame(const QByteArray& text, QJsonObject& frame, FrameType& type);

// {"<devGuid>":{"<channelNo>":status}}: entries with a non-integer channel or status are
// skipped; false when the value is not an object.
KVLOGIC_EXPORT bool parseStatusMap(const QJsonValue& value, PfDevStatusMap& out);

KVLOGIC_EXPORT bool parseDevStatus(const QJsonObject& frame, PfDevStatusMap& out);
KVLOGIC_EXPORT bool parseChannelName(const QJsonObject& frame, ChannelName& out);
KVLOGIC_EXPORT bool parseDataCache(const QJsonObject& frame, DataCache& out);
KVLOGIC_EXPORT bool parseResponse(const QJsonObject& frame, PF_COMMAND& out);
KVLOGIC_EXPORT bool parseReply(const QJsonObject& frame, Reply& out);
KVLOGIC_EXPORT bool parseEvent(const QJsonObject& frame, JW_EVENT_INFO& out);
KVLOGIC_EXPORT bool parseExportProgress(const QJsonObject& frame, ExportProgress& out);

} // namespace SdkMessageParser
