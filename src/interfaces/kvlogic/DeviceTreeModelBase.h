#pragma once

#include "CTreeNodeInfo.h"
#include "KvLogicGlobal.h"

#include <QObject>
#include <QString>

#include <memory>
#include <mutex>
#include <set>
#include <string>

// What the live view, remote playback, local playback and carousel models share: the
// device tree their page shows and the channels the page is playing.
//
// Thread safety: every member may be called from any thread (updateChannelStatus runs on
// the SDK's threads); one mutex guards the tree pointer and the playing set. The tree
// handed out is an immutable snapshot: updateChannelStatus replaces it with a new one
// rather than changing nodes that a page may be reading. Signals are emitted on the
// calling thread; connect widgets with automatic connections.
class KVLOGIC_EXPORT DeviceTreeModelBase : public QObject
{
    Q_OBJECT
public:
    enum TreeKind
    {
        PreviewTree,
        RemotePlaybackTree,
        LocalPlaybackTree,
        CarouselTree
    };

    explicit DeviceTreeModelBase(TreeKind kind, QObject* parent = nullptr);

    TreeKind treeKind() const { return m_kind; }

    // The tree the page shows from now on (a tree from ClientData).
    void reSetDeviceTreeNode(std::shared_ptr<CTreeNodeInfo> root);
    std::shared_ptr<CTreeNodeInfo> deviceTreeNode() const;

    // Takes the current names and statuses from ClientData into a new tree snapshot;
    // emits sig_updateDeviceStatus for every device whose channel statuses changed and
    // sig_treeChanged once when anything changed.
    void updateChannelStatus();

    // Which channels the page shows; the page tells the model as it opens and closes them.
    void setPlaying(const std::string& channelGuid, bool playing);
    bool isPlaying(const std::string& channelGuid) const;
    bool isPlaying(const char* channelGuid) const;
    bool isPlaying(const QString& channelGuid) const;
    std::set<std::string> playingChannels() const;
    void clearPlaying();

signals:
    void sig_updateDeviceStatus(const QString& devId);
    void sig_treeChanged();
    void sig_playingChanged(const QString& channelGuid, bool playing);

private:
    std::shared_ptr<CTreeNodeInfo> freshTree() const;

    const TreeKind m_kind;
    mutable std::mutex m_mutex;
    std::shared_ptr<CTreeNodeInfo> m_root;
    std::set<std::string> m_playing;
};
