// Frames of the SDK link (SdkMessageParser) and the key/value notifications they carry
// to the home page (HomePageRules::notifyActionOf, parseNodeChange, endsOwnSession).
#include "FuzzSupport.h"
#include "SdkMessageParser.h"
#include "homepage/HomePageRules.h"

using namespace SdkMessageParser;

namespace {

void checkNotification(const std::string& key, const std::string& value)
{
    if (HomePageRules::notifyActionOf(key) != HomePageRules::NotifyAction::None)
        FuzzSupport::check(key.rfind("vms.notify.", 0) == 0, "only service notifications ask anything");
    HomePageRules::parseNodeChange(value);
    FuzzSupport::check(!HomePageRules::endsOwnSession(value, QString()), "no session ends without a token");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text = FuzzSupport::bytesOf(data, size);
    QJsonObject frame;
    FrameType type = FrameType::Unknown;
    if (parseFrame(text, frame, type)) {
        // Every reader on every frame: a reader must cope with a frame of another type.
        PfDevStatusMap status;
        parseDevStatus(frame, status);
        ChannelName channel;
        parseChannelName(frame, channel);
        DataCache cache;
        if (parseDataCache(frame, cache))
            checkNotification(cache.key, cache.value);
        PF_COMMAND response;
        parseResponse(frame, response);
        Reply reply;
        if (parseReply(frame, reply)) {
            FuzzSupport::check(reply.hasData || reply.data.empty(), "a reply without data has no statuses");
        }
        JW_EVENT_INFO event;
        parseEvent(frame, event);
        ExportProgress progress;
        if (parseExportProgress(frame, progress))
            FuzzSupport::check(progress.progress >= 0 && progress.progress <= 100, "progress within 0..100");
    } else {
        FuzzSupport::check(type == FrameType::Unknown, "a refused frame has no type");
    }
    // The notification readers also get bytes that no JSON text would hold.
    const qsizetype cut = text.indexOf('\0');
    const std::string key = text.left(cut < 0 ? 0 : cut).toStdString();
    checkNotification(key, text.mid(cut + 1).toStdString());
    return 0;
}
