#pragma once

#include "KvLogicGlobal.h"
#include "KvTypes.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// Status of every channel: device identifier -> channel number -> status.
using PfDevStatusMap = std::map<std::string, std::map<int, int>>;

// Results of the client SDK's operations. 0 is success; a positive value is the service's
// own acknowledgement code (for example 1 for a command it does not know); negative
// values are failures on this side of the link.
enum PfResult : int
{
    PF_OK = 0,
    PF_ERR_NOT_CONNECTED = -1, // the link is down; nothing was sent
    PF_ERR_TIMEOUT = -2,       // no answer within the time-out
    PF_ERR_WRONG_THREAD = -3,  // a blocking call from the SDK's own thread would wait for itself
    PF_ERR_BAD_ANSWER = -4,    // the answer could not be read
};

// Request side of the client SDK. Every registered callable runs on the SDK's worker
// thread; the SDK keeps its own copy. Registering replaces the previous callable; an
// empty callable unregisters.
class KVLOGIC_EXPORT IPfRequest
{
public:
    // Status of channels, by modifiable reference (the receiver may consume it).
    using DevStatusCallback = std::function<void(PfDevStatusMap& status)>;
    // Channel identifier (8-bit), channel number, new name (UTF-8), the user value given
    // at registration.
    using ChannelNameCallback =
        std::function<void(const std::string& channelId, int channelNo, const std::string& name, void* user)>;
    // Answer to an asynchronous request; the record lives for the duration of the call.
    using ServerResponseCallback = std::function<void(__tagPfCommand* response)>;

    virtual ~IPfRequest() = default;

    // Sends an asynchronous request; the answer arrives later at the response callback
    // with the same sn. PF_OK once the request is on its way, PF_ERR_NOT_CONNECTED when
    // the link is down.
    virtual int request(int cmd, const std::string& msg, const std::string& sn, const std::string& devid) = 0;

    // Sends a request and blocks the caller until the service answers or timeout ms have
    // passed. On an answer `out` holds the service's message and the result is the
    // service's acknowledgement (0 success); otherwise `out` is left empty and the
    // result is negative. Must not be called from an SDK callback.
    virtual int requestSync(int cmd, const std::string& msg, const std::string& devid, int timeout,
                            std::string& out) = 0;

    virtual void setResponseCallback(ServerResponseCallback callback) = 0;

    // Asks the service for the status of the given devices (all devices when the list is
    // empty) and merges it into `status`; blocks for at most a few seconds.
    virtual int getDeviceStatus(const std::vector<std::string>& devices, PfDevStatusMap& status) = 0;

    virtual void setDevStatusCallback(DevStatusCallback callback) = 0;

    // Fills `out` with the device's session identifier (empty when unknown); blocks for
    // at most a few seconds.
    virtual int getDevSessionId(const std::string& devId, std::string& out) = 0;

    virtual void setChannelNameCallback(ChannelNameCallback callback, void* user) = 0;
};
