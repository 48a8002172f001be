/*
 * Provides the device tree model for remote playback, one shared instance created on first use.
 */
#include "PlayBackVideoModel.h"

PlayBackVideoModel::PlayBackVideoModel(QObject* parent) : DeviceTreeModelBase(RemotePlaybackTree, parent) {}

PlayBackVideoModel* kvPlayBackVideoModel()
{
    static PlayBackVideoModel model;
    return &model;
}
