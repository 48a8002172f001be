#pragma once

#include "DeviceTreeModelBase.h"

// The local playback page's model: its device tree and the channels it plays.
class KVLOGIC_EXPORT LocalPlayBackVideoModel : public DeviceTreeModelBase
{
    Q_OBJECT
public:
    explicit LocalPlayBackVideoModel(QObject* parent = nullptr);
};

KVLOGIC_EXPORT LocalPlayBackVideoModel* kvLocalPlayBackVideoModel();
