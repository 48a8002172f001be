#pragma once

#include "CTreeNodeInfo.h"
#include "KvLogicGlobal.h"

#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The client's copy of the service's device data: groups, devices, channels with their
// names and statuses, and the view groups of the live view.
//
// Thread safety: every member may be called from any thread (the SDK calls the setters
// on its own threads). One mutex guards the data. The tree getters build a new tree for
// each call from the data as it stands, so the caller owns its tree and later changes
// never touch it; ask again (or let a model refresh) to see them.
class KVLOGIC_EXPORT ClientData
{
public:
    // device guid -> channel number -> status
    using StatusMap = std::map<std::string, std::map<int, int>>;

    struct Channel
    {
        std::string guid;
        int channelNo = 0;
        QString name;
        int status = 0;
    };
    struct Device
    {
        std::string guid;
        QString name;
        QString ip;
        int httpPort = 0;
        QString userName;
        QString password; // only what a "device changed" notification brought; never logged
        QString type;
        bool online = false;
        std::vector<Channel> channels;
    };
    struct Group
    {
        std::string guid;
        QString name;
        std::vector<Device> devices;
    };
    struct View
    {
        std::string guid;
        QString name;
    };
    struct ViewGroup
    {
        std::string guid;
        QString name;
        std::vector<View> children;
    };

    ClientData() = default;
    ClientData(const ClientData&) = delete;
    ClientData& operator=(const ClientData&) = delete;

    // Reloads everything from the service (GET /api/devices) with the session's token.
    // Blocking, bounded by a time-out. On failure the data stay as they were and false
    // is returned.
    bool Init();
    // Replaces the data with the service's JSON answer of GET /api/devices (also used by
    // Init). False when the text is not such an answer; the data then stay as they were.
    bool LoadFromJson(const QByteArray& json);
    // Forgets everything (on logout).
    void Clear();

    // groups -> devices -> channels, one fresh copy per call. The four trees hold the
    // same devices; they are separate so that each page may keep and mark its own.
    std::shared_ptr<CTreeNodeInfo> GetPreviewTree() const;
    std::shared_ptr<CTreeNodeInfo> GetRemotePlaybackTree() const;
    std::shared_ptr<CTreeNodeInfo> GetLocalPlaybackTree() const;
    std::shared_ptr<CTreeNodeInfo> GetCarouselTree() const;
    // root -> view groups -> views.
    std::shared_ptr<CTreeNodeInfo> GetViewGroupTree() const;

    // Renames the group, device, channel or view group with that guid; false when none.
    bool SetNodeName(const QString& guid, const QString& name);
    // Renames the channel channelNo of the channel guid (or, when no channel has that
    // guid, the channel channelNo of the device with that guid). Texts are UTF-8.
    bool SetNodeName(const std::string& channelGuid, int channelNo, const std::string& name);
    // Status of one channel of a device (the service's value); false when unknown.
    bool SetDeviceState(const std::string& deviceGuid, int channelNo, int status);
    // Name and connection parameters of a device (texts UTF-8).
    bool SetNodeParam(const std::string& guid, const std::string& displayName, int httpPort,
                      const std::string& userName, const std::string& password);
    // Renames a view or view group here and on the service (POST /api/devices/rename).
    bool ReNameViewGroup(const std::string& guid, const QString& name);
    bool ReNameViewGroup(const QString& guid, const QString& name);

    // Fills status with the channel statuses of the listed devices, or of every device
    // when the list is empty. Existing entries of status are replaced.
    void GetDeviceStatus(const std::vector<std::string>& devices, StatusMap& status) const;

    // Copies of the data, for the few callers that want records rather than trees.
    std::vector<Group> groups() const;
    std::vector<ViewGroup> viewGroups() const;
    // Channel record by guid; false when unknown.
    bool findChannel(const std::string& channelGuid, Channel* channel) const;

private:
    std::shared_ptr<CTreeNodeInfo> buildDeviceTree() const; // caller holds m_mutex
    Device* findDevice(const std::string& guid);            // caller holds m_mutex

    mutable std::mutex m_mutex;
    std::vector<Group> m_groups;
    std::vector<ViewGroup> m_viewGroups;
};

// The process-wide client data.
KVLOGIC_EXPORT ClientData* kvClientData();
