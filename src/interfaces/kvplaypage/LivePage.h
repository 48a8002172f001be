#pragma once

#include "PlayPageBase.h"

// The live view page: the preview tree of the client data and a grid of live test
// feeds showing the wall-clock time. Records of kind 39 close the named channel.
//
// A live feed comes from the local service: while the link to it is lost (SdkLinkState of
// the process-wide SDK) the tiles are stalled; when the link is back the channels'
// statuses are asked of the service again (those that changed meanwhile were not pushed),
// tree and tiles take them, and every tile loads its feed again.
class KVPLAYPAGE_EXPORT LivePage : public PlayPageBase
{
    Q_OBJECT
public:
    explicit LivePage(QWidget* parent = nullptr);
    ~LivePage() override;

    // What the page does when the link is lost, and when it is back.
    void stallFeeds();
    void resumeFeeds();

protected:
    DeviceTreeModelBase* model() const override;
    std::shared_ptr<CTreeNodeInfo> clientTree() const override;
    int stopType() const override { return KV::NOTIFY_LIVE_STOP_CHANNEL; }
};
