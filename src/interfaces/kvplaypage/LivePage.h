#pragma once

#include "PlayPageBase.h"

// The live view page: the preview tree of the client data and a grid of live test
// feeds showing the wall-clock time. Records of kind 39 close the named channel.
class KVPLAYPAGE_EXPORT LivePage : public PlayPageBase
{
    Q_OBJECT
public:
    explicit LivePage(QWidget* parent = nullptr);
    ~LivePage() override;

protected:
    DeviceTreeModelBase* model() const override;
    std::shared_ptr<CTreeNodeInfo> clientTree() const override;
    int stopType() const override { return KV::NOTIFY_LIVE_STOP_CHANNEL; }
};
