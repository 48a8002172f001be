/*
 * Holds one kind of device tree together with the set of channels now playing, and reports changes
 * to both through signals. updateChannelStatus pulls a fresh tree from ClientData, compares its
 * channels with the held ones and announces the differences. One mutex guards the tree pointer and
 * the playing set. Signals are emitted after it is released, because a directly connected slot may
 * call back into the model and would otherwise deadlock.
 */
#include "DeviceTreeModelBase.h"

#include "ClientData.h"

#include <map>

namespace {

// device guid -> channel number -> (status, name)
using ChannelState = std::map<std::string, std::map<int, std::pair<int, QString>>>;

// Flattens a tree into maps that compare with ==, which node pointers can't do because each fresh
// tree has new nodes. A null root gives an empty state.
ChannelState channelState(const std::shared_ptr<CTreeNodeInfo>& root)
{
    ChannelState state;
    if (!root)
        return state;
    const QList<CTreeNodeInfo::Ptr> channels = root->GetChannels();
    for (const CTreeNodeInfo::Ptr& channel : channels)
        state[channel->GetDeviceGuid()][channel->GetChannelNo()] = {channel->GetStatus(),
                                                                    channel->GetNodeName()};
    return state;
}

} // namespace

DeviceTreeModelBase::DeviceTreeModelBase(TreeKind kind, QObject* parent) : QObject(parent), m_kind(kind) {}

// Announces a change without comparing the trees; a null root is allowed and empties the model.
void DeviceTreeModelBase::reSetDeviceTreeNode(std::shared_ptr<CTreeNodeInfo> root)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_root = std::move(root);
    }
    emit sig_treeChanged();
}

std::shared_ptr<CTreeNodeInfo> DeviceTreeModelBase::deviceTreeNode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_root;
}

std::shared_ptr<CTreeNodeInfo> DeviceTreeModelBase::freshTree() const
{
    ClientData* data = kvClientData();
    switch (m_kind) {
    case PreviewTree:
        return data->GetPreviewTree();
    case RemotePlaybackTree:
        return data->GetRemotePlaybackTree();
    case LocalPlaybackTree:
        return data->GetLocalPlaybackTree();
    case CarouselTree:
        return data->GetCarouselTree();
    }
    return data->GetPreviewTree();
}

// The fresh tree is built before the lock is taken, and the old state is read under the same lock
// that swaps the root, so no other replacement can slip in between.
void DeviceTreeModelBase::updateChannelStatus()
{
    std::shared_ptr<CTreeNodeInfo> fresh = freshTree();
    const ChannelState now = channelState(fresh);
    ChannelState before;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        before = channelState(m_root);
        m_root = fresh;
    }
    if (now == before)
        return;
    for (const auto& [device, channels] : now) {
        const auto old = before.find(device);
        // A device counts as changed when it is new, or when one of its channels is new or has
        // another status. A changed name alone doesn't count: it makes the states differ, so only
        // sig_treeChanged follows. Devices that disappeared are likewise covered by that signal
        // alone.
        bool statusChanged = old == before.end();
        if (!statusChanged) {
            for (const auto& [no, value] : channels) {
                const auto oldChannel = old->second.find(no);
                if (oldChannel == old->second.end() || oldChannel->second.first != value.first) {
                    statusChanged = true;
                    break;
                }
            }
        }
        if (statusChanged)
            emit sig_updateDeviceStatus(QString::fromStdString(device));
    }
    emit sig_treeChanged();
}

void DeviceTreeModelBase::setPlaying(const std::string& channelGuid, bool playing)
{
    if (channelGuid.empty())
        return;
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // insert and erase both tell whether the set really changed, so repeating the same call
        // emits no second signal.
        changed = playing ? m_playing.insert(channelGuid).second : m_playing.erase(channelGuid) > 0;
    }
    if (changed)
        emit sig_playingChanged(QString::fromStdString(channelGuid), playing);
}

bool DeviceTreeModelBase::isPlaying(const std::string& channelGuid) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_playing.count(channelGuid) > 0;
}

// A null pointer counts as not playing.
bool DeviceTreeModelBase::isPlaying(const char* channelGuid) const
{
    return channelGuid && isPlaying(std::string(channelGuid));
}

bool DeviceTreeModelBase::isPlaying(const QString& channelGuid) const
{
    return isPlaying(channelGuid.toStdString());
}

std::set<std::string> DeviceTreeModelBase::playingChannels() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_playing;
}

// Swapping empties the set in one step, so slots already see these channels as stopped when the
// first signal arrives.
void DeviceTreeModelBase::clearPlaying()
{
    std::set<std::string> stopped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        stopped.swap(m_playing);
    }
    for (const std::string& guid : stopped)
        emit sig_playingChanged(QString::fromStdString(guid), false);
}
