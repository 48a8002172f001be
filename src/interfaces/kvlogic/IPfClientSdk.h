#pragma once

#include "IPfNotify.h"
#include "IPfRequest.h"
#include "KvLogicGlobal.h"
#include "KvTypes.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <string>

// The client SDK: one link to the local service ("/sdk" WebSocket) owned by one worker
// thread. Every registered callback runs on that worker thread, never on the caller's.
// The link reconnects by itself (backoff from 200 ms growing to 2 s) when the service
// restarts or cuts it, until stop(). Blocking calls (requestSync, getDeviceStatus,
// getDevSessionId) may be made from any thread except the worker.
//
// The process-wide object is KvLogic::m_ClientSdk; separate objects are for tests.
class KVLOGIC_EXPORT IPfClientSdk : private IPfRequest, private IPfNotify
{
public:
    // Device event: the record (allocated by the SDK; the receiver hands it back once with
    // JwEventHelper::releaseEventInfo), number of records (1), channel number, user value.
    using EventCallback =
        std::function<int(JW_EVENT_INFO* eventInfo, int eventNum, int channelIndex, void* user)>;

    IPfClientSdk();
    ~IPfClientSdk() override; // stops the link
    IPfClientSdk(const IPfClientSdk&) = delete;
    IPfClientSdk& operator=(const IPfClientSdk&) = delete;

    // Without an event callback, events are handed back at once.
    void setEventCallback(EventCallback callback, void* user);

    // What a link listener hears: the link came up (the service's greeting), went down
    // (closed, refused, or silent for longer than the heartbeat allows, see SdkLink), or
    // was ended by stop().
    enum class LinkChange
    {
        Up,
        Down,
        Stopped
    };
    using LinkListener = std::function<void(LinkChange change)>;
    // Up and Down are called on the worker thread, Stopped on the thread calling stop();
    // a listener must not block or call back into the SDK (post to your own thread, as
    // SdkLinkState does). Returns the id for removeLinkListener. Any thread.
    int addLinkListener(LinkListener listener);
    // Once it returns, the listener is not called again.
    void removeLinkListener(int id);
    IPfRequest* requestInterface();
    IPfNotify* notifyInterface();

    // Connects to ws://127.0.0.1:<port>/sdk with the session token; a running link is
    // stopped first. Returns at once; the link comes up in the background.
    void start(quint16 port, const std::string& token);
    // Ends the link: the worker thread is joined, pending blocking calls return with a
    // failure, and no callback runs once stop() has returned. Safe to call twice.
    void stop();
    bool isConnected() const;

private:
    // IPfRequest
    int request(int cmd, const std::string& msg, const std::string& sn, const std::string& devid) override;
    int requestSync(int cmd, const std::string& msg, const std::string& devid, int timeout,
                    std::string& out) override;
    void setResponseCallback(ServerResponseCallback callback) override;
    int getDeviceStatus(const std::vector<std::string>& devices, PfDevStatusMap& status) override;
    void setDevStatusCallback(DevStatusCallback callback) override;
    int getDevSessionId(const std::string& devId, std::string& out) override;
    void setChannelNameCallback(ChannelNameCallback callback, void* user) override;
    // IPfNotify
    void p2pLogout() override;
    void setDataCacheCallback(DataCacheCallback callback) override;
    void setExportProgressCallback(ExportProgressCallback callback) override;

    struct Private;
    std::unique_ptr<Private> d;
};
