#pragma once

#include "DeviceTreeModelBase.h"

// The remote playback page's model: its device tree and the channels it plays.
class KVLOGIC_EXPORT PlayBackVideoModel : public DeviceTreeModelBase
{
    Q_OBJECT
public:
    explicit PlayBackVideoModel(QObject* parent = nullptr);
};

KVLOGIC_EXPORT PlayBackVideoModel* kvPlayBackVideoModel();
