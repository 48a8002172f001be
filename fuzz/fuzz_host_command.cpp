// Host commands that reach the home page through the relay: HostCommand::parse and
// HomePageRules::hostRequestOf; a parsed command made again parses back to itself.
#include "FuzzSupport.h"
#include "homepage/HomePageRules.h"
#include "webbridge/HostCommand.h"

using namespace HomePageRules;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString message = QString::fromUtf8(FuzzSupport::bytesOf(data, size));
    const HostCommand::Command command = HostCommand::parse(message);
    const HostRequest request = hostRequestOf(message);

    // Any action but Snapshot must leave the picture fields at their empty or zero values, so a
    // parser that fills them before settling the action is caught.
    if (request.action != HostAction::Snapshot)
        FuzzSupport::check(request.filePath.isEmpty() && request.channelId.isEmpty() && request.time == 0,
                           "only afterSnapshot carries a picture");
    if (request.action != HostAction::SavedFile)
        FuzzSupport::check(request.tipText.isEmpty() && request.tipTitle.isEmpty(),
                           "only a saved file carries a notice");

    // toObject turns any other kind of value into an empty object, and the rebuilt command could
    // then differ from the parsed one; such commands skip the round trip.
    if (command.data.isObject()) {
        const HostCommand::Command again =
            HostCommand::parse(QString::fromUtf8(HostCommand::make(command.cmd, command.data.toObject())));
        FuzzSupport::check(again.cmd == command.cmd && again.data == command.data,
                           "a command made again parses back to itself");
        // Equal cmd and data are not enough: hostRequestOf reads the whole message text, so its
        // answer is compared too, field by field, with the one for the message as received.
        const HostRequest same =
            hostRequestOf(QString::fromUtf8(HostCommand::make(command.cmd, command.data.toObject())));
        FuzzSupport::check(same.action == request.action && same.tipText == request.tipText &&
                               same.tipTitle == request.tipTitle && same.filePath == request.filePath &&
                               same.channelId == request.channelId && same.time == request.time,
                           "a command made again asks the same");
    }
    return 0;
}
