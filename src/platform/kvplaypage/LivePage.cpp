/*
 * Keeps the live tiles in step with the SDK link: tiles with a channel stall while it is down, and
 * their feeds reload once it is back. PlayPageBase does the remaining work and gets its tree and
 * model from here.
 */
#include "LivePage.h"

#include "ClientData.h"
#include "IPfClientSdk.h"
#include "KvLogic.h"
#include "SdkLinkState.h"
#include "TestFeedTile.h"
#include "VideoModel.h"

LivePage::LivePage(QWidget* parent) : PlayPageBase(parent)
{
    setObjectName(QStringLiteral("livePage"));
    if (SdkLinkState* link = SdkLinkState::processWide()) {
        connect(link, &SdkLinkState::linkLost, this, &LivePage::stallFeeds);
        connect(link, &SdkLinkState::linkRestored, this, &LivePage::resumeFeeds);
        // Logged out: no feed to wait for.
        connect(link, &SdkLinkState::linkEnded, this, [this] {
            for (TestFeedTile* tile : tiles())
                tile->setStalled(false);
        });
    }
}

void LivePage::stallFeeds()
{
    for (TestFeedTile* tile : tiles()) {
        if (tile->hasChannel())
            tile->setStalled(true);
    }
}

void LivePage::resumeFeeds()
{
    PfDevStatusMap status;
    // If the query fails, the old statuses stay, but the feeds are reloaded all the same.
    if (KvLogic::clientSdk()->requestInterface()->getDeviceStatus({}, status) == PF_OK) {
        for (const auto& device : status) {
            for (const auto& channel : device.second)
                kvClientData()->SetDeviceState(device.first, channel.first, channel.second);
        }
        // Tree and tiles take the statuses from the client data.
        KV::_NOTIFY_PARAM record;
        record.type = KV::NOTIFY_PLAY_STATE;
        setNotify(&record);
    }
    for (TestFeedTile* tile : tiles()) {
        if (tile->hasChannel())
            tile->reloadFeed();
    }
}

LivePage::~LivePage()
{
    // closeAll uses the virtual model(), so it must run here: in the base destructor this class's
    // override is no longer reachable.
    closeAll();
}

DeviceTreeModelBase* LivePage::model() const
{
    return kvVideoModel();
}

std::shared_ptr<CTreeNodeInfo> LivePage::clientTree() const
{
    return kvClientData()->GetPreviewTree();
}
