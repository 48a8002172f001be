#pragma once

#include "DeviceTreeModelBase.h"

// The carousel page's model: its device tree and the channels it plays.
class KVLOGIC_EXPORT CarouseModel : public DeviceTreeModelBase
{
    Q_OBJECT
public:
    explicit CarouseModel(QObject* parent = nullptr);
};

KVLOGIC_EXPORT CarouseModel* kvCarouseModel();
