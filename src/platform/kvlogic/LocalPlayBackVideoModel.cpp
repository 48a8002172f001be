/*
 * Provides one shared device tree model of the LocalPlaybackTree kind, created on first use.
 */
#include "LocalPlayBackVideoModel.h"

LocalPlayBackVideoModel::LocalPlayBackVideoModel(QObject* parent)
    : DeviceTreeModelBase(LocalPlaybackTree, parent)
{
}

LocalPlayBackVideoModel* kvLocalPlayBackVideoModel()
{
    static LocalPlayBackVideoModel model;
    return &model;
}
