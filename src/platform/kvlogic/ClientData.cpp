/*
 * Keeps the client's copy of the service's device list and view groups, and hands it out as trees
 * or plain copies. Init fetches the JSON and LoadFromJson turns it into new lists that replace the
 * old ones in one step. Setters then patch single records, while the tree getters build fresh
 * nodes from the current records, so a tree already handed out doesn't follow later changes. One
 * non-recursive mutex guards both lists: public methods take it themselves, and the private
 * helpers buildDeviceTree and findDevice expect it to be held already.
 */
#include "ClientData.h"

#include "LibWebCommMgr.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcClientData, "kv.logic.clientdata")

namespace {

std::string guidOf(const QJsonObject& object)
{
    return object.value(QStringLiteral("guid")).toString().toStdString();
}

ClientData::Channel parseChannel(const QJsonObject& object)
{
    ClientData::Channel channel;
    channel.guid = guidOf(object);
    channel.channelNo = object.value(QStringLiteral("channelNo")).toInt();
    channel.name = object.value(QStringLiteral("name")).toString();
    channel.status = object.value(QStringLiteral("status")).toInt();
    return channel;
}

// Missing or wrongly typed fields become empty text, 0 or false instead of failing the load, so
// one incomplete record doesn't cost the user the whole list.
ClientData::Device parseDevice(const QJsonObject& object)
{
    ClientData::Device device;
    device.guid = guidOf(object);
    device.name = object.value(QStringLiteral("name")).toString();
    device.ip = object.value(QStringLiteral("ip")).toString();
    device.httpPort = object.value(QStringLiteral("httpPort")).toInt();
    device.userName = object.value(QStringLiteral("userName")).toString();
    const QJsonValue type = object.value(QStringLiteral("type"));
    // The type may arrive as a number or as text and is stored as text either way: 3 and "3" both
    // become "3".
    device.type = type.isDouble() ? QString::number(type.toInt()) : type.toString();
    device.online = object.value(QStringLiteral("online")).toBool();
    const QJsonArray channels = object.value(QStringLiteral("channels")).toArray();
    for (const QJsonValue& channel : channels)
        device.channels.push_back(parseChannel(channel.toObject()));
    // Trees list channels in stored order, so sorting here is what puts them in channel number
    // order, whatever order the service used.
    std::sort(
        device.channels.begin(), device.channels.end(),
        [](const ClientData::Channel& a, const ClientData::Channel& b) { return a.channelNo < b.channelNo; });
    return device;
}

} // namespace

// A failed request or a non-zero service code returns before anything is stored, so the previous
// lists stay in use.
bool ClientData::Init()
{
    const LibWebCommMgr::Reply reply = kvLibWebCommMgr()->request("GET", QStringLiteral("/api/devices"));
    if (!reply.reached || reply.code() != 0) {
        qCWarning(lcClientData) << "device list not loaded, code" << reply.code();
        return false;
    }
    return LoadFromJson(reply.raw);
}

// Parses into local lists without the lock and takes it only for the final exchange, so readers
// see either the old lists or the new ones, not a mixture. Invalid JSON, or a root without a
// "groups" array, returns false and changes nothing. A missing "viewGroups" is accepted and leaves
// the view list empty.
bool ClientData::LoadFromJson(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject root = document.object();
    if (!root.value(QStringLiteral("groups")).isArray())
        return false;

    std::vector<Group> groups;
    const QJsonArray groupArray = root.value(QStringLiteral("groups")).toArray();
    for (const QJsonValue& value : groupArray) {
        const QJsonObject object = value.toObject();
        Group group;
        group.guid = guidOf(object);
        group.name = object.value(QStringLiteral("name")).toString();
        const QJsonArray devices = object.value(QStringLiteral("devices")).toArray();
        for (const QJsonValue& device : devices)
            group.devices.push_back(parseDevice(device.toObject()));
        groups.push_back(std::move(group));
    }

    std::vector<ViewGroup> viewGroups;
    const QJsonArray viewArray = root.value(QStringLiteral("viewGroups")).toArray();
    for (const QJsonValue& value : viewArray) {
        const QJsonObject object = value.toObject();
        ViewGroup viewGroup;
        viewGroup.guid = guidOf(object);
        viewGroup.name = object.value(QStringLiteral("name")).toString();
        const QJsonArray children = object.value(QStringLiteral("children")).toArray();
        for (const QJsonValue& child : children)
            viewGroup.children.push_back(
                View{guidOf(child.toObject()), child.toObject().value(QStringLiteral("name")).toString()});
        viewGroups.push_back(std::move(viewGroup));
    }

    // The lock covers both the password carry-over and the exchange. findDevice searches m_groups,
    // which still holds the old records here; moving the new lists in first would make it find the
    // new devices and lose the passwords.
    std::lock_guard<std::mutex> lock(m_mutex);
    // A device's password is never sent by the service; keep one a notification brought.
    for (Group& group : groups) {
        for (Device& device : group.devices) {
            if (const Device* old = findDevice(device.guid))
                device.password = old->password;
        }
    }
    m_groups = std::move(groups);
    m_viewGroups = std::move(viewGroups);
    return true;
}

void ClientData::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_groups.clear();
    m_viewGroups.clear();
}

// The caller must hold m_mutex: this reads m_groups without locking, and locking here would
// deadlock the getters, which already hold it. Levels run root, group, device, channel, and values
// are copied into the nodes, so the tree can be used after the lock is released.
std::shared_ptr<CTreeNodeInfo> ClientData::buildDeviceTree() const
{
    auto root = std::make_shared<CTreeNodeInfo>(CTreeNodeInfo::NODE_ROOT, std::string(), QString());
    for (const Group& group : m_groups) {
        auto groupNode = std::make_shared<CTreeNodeInfo>(CTreeNodeInfo::NODE_GROUP, group.guid, group.name);
        root->AddChildNode(groupNode);
        for (const Device& device : group.devices) {
            auto deviceNode =
                std::make_shared<CTreeNodeInfo>(CTreeNodeInfo::NODE_DEVICE, device.guid, device.name);
            deviceNode->SetDeviceParams(device.ip, device.httpPort, device.userName, device.type);
            // A device node's status is just 1 for online and 0 for offline, while a channel node
            // gets the service's status number unchanged.
            deviceNode->SetStatus(device.online ? 1 : 0);
            groupNode->AddChildNode(deviceNode);
            for (const Channel& channel : device.channels) {
                auto channelNode =
                    std::make_shared<CTreeNodeInfo>(CTreeNodeInfo::NODE_CHANNEL, channel.guid, channel.name);
                channelNode->SetChannelNo(channel.channelNo);
                channelNode->SetStatus(channel.status);
                // Lets code holding a flat list of channels, such as channelState in
                // DeviceTreeModelBase.cpp, group them by device without walking up to the parent.
                channelNode->SetDeviceGuid(device.guid);
                deviceNode->AddChildNode(channelNode);
            }
        }
    }
    return root;
}

// This and the next three getters build the same device tree. Each call creates new nodes, so what
// one caller changes in its tree doesn't show up in another's.
std::shared_ptr<CTreeNodeInfo> ClientData::GetPreviewTree() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return buildDeviceTree();
}

std::shared_ptr<CTreeNodeInfo> ClientData::GetRemotePlaybackTree() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return buildDeviceTree();
}

std::shared_ptr<CTreeNodeInfo> ClientData::GetLocalPlaybackTree() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return buildDeviceTree();
}

std::shared_ptr<CTreeNodeInfo> ClientData::GetCarouselTree() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return buildDeviceTree();
}

// Two levels below the root: view groups and their views. The tree holds no channel nodes, so
// GetChannels on it returns an empty list.
std::shared_ptr<CTreeNodeInfo> ClientData::GetViewGroupTree() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto root = std::make_shared<CTreeNodeInfo>(CTreeNodeInfo::NODE_ROOT, std::string(), QString());
    for (const ViewGroup& viewGroup : m_viewGroups) {
        auto groupNode =
            std::make_shared<CTreeNodeInfo>(CTreeNodeInfo::NODE_VIEW_GROUP, viewGroup.guid, viewGroup.name);
        root->AddChildNode(groupNode);
        for (const View& view : viewGroup.children)
            groupNode->AddChildNode(
                std::make_shared<CTreeNodeInfo>(CTreeNodeInfo::NODE_VIEW, view.guid, view.name));
    }
    return root;
}

// Call with m_mutex held, and use the pointer only while it stays held: it points into a vector
// that LoadFromJson and Clear replace or empty. Returns null for an unknown guid.
ClientData::Device* ClientData::findDevice(const std::string& guid)
{
    for (Group& group : m_groups) {
        for (Device& device : group.devices) {
            if (device.guid == guid)
                return &device;
        }
    }
    return nullptr;
}

// Changes the name in memory only; telling the service is up to the caller, as ReNameViewGroup
// does. One guid may belong to a group, device, channel, view group or view, and the first match
// in that order of searching is renamed. An empty guid is refused because records parsed without a
// guid hold an empty one and would match.
bool ClientData::SetNodeName(const QString& guid, const QString& name)
{
    const std::string id = guid.toStdString();
    if (id.empty())
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Group& group : m_groups) {
        if (group.guid == id) {
            group.name = name;
            return true;
        }
        for (Device& device : group.devices) {
            if (device.guid == id) {
                device.name = name;
                return true;
            }
            for (Channel& channel : device.channels) {
                if (channel.guid == id) {
                    channel.name = name;
                    return true;
                }
            }
        }
    }
    for (ViewGroup& viewGroup : m_viewGroups) {
        if (viewGroup.guid == id) {
            viewGroup.name = name;
            return true;
        }
        for (View& view : viewGroup.children) {
            if (view.guid == id) {
                view.name = name;
                return true;
            }
        }
    }
    return false;
}

// The guid may name either the channel itself or its device. A channel guid match is applied at
// once and ignores channelNo; a device guid match with the right number is only remembered, since
// an exact channel match may still follow. For example, a device guid with channelNo 3 renames
// that device's channel 3, provided no channel has this guid.
bool ClientData::SetNodeName(const std::string& channelGuid, int channelNo, const std::string& name)
{
    if (channelGuid.empty())
        return false;
    const QString text = QString::fromUtf8(name.data(), qsizetype(name.size()));
    std::lock_guard<std::mutex> lock(m_mutex);
    Channel* byDevice = nullptr;
    for (Group& group : m_groups) {
        for (Device& device : group.devices) {
            for (Channel& channel : device.channels) {
                if (channel.guid == channelGuid) {
                    channel.name = text;
                    return true;
                }
                if (device.guid == channelGuid && channel.channelNo == channelNo)
                    byDevice = &channel;
            }
        }
    }
    if (!byDevice)
        return false;
    byDevice->name = text;
    return true;
}

// Returns false when the device is unknown or has no channel with this number; nothing is added in
// that case.
bool ClientData::SetDeviceState(const std::string& deviceGuid, int channelNo, int status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Device* device = findDevice(deviceGuid);
    if (!device)
        return false;
    for (Channel& channel : device->channels) {
        if (channel.channelNo == channelNo) {
            channel.status = status;
            return true;
        }
    }
    return false;
}

// The password set here is the one LoadFromJson carries over to the reloaded device, matched by
// guid. An unknown guid changes nothing and returns false.
bool ClientData::SetNodeParam(const std::string& guid, const std::string& displayName, int httpPort,
                              const std::string& userName, const std::string& password)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Device* device = findDevice(guid);
    if (!device)
        return false;
    device->name = QString::fromStdString(displayName);
    device->httpPort = httpPort;
    device->userName = QString::fromStdString(userName);
    device->password = QString::fromStdString(password);
    return true;
}

bool ClientData::ReNameViewGroup(const std::string& guid, const QString& name)
{
    return ReNameViewGroup(QString::fromStdString(guid), name);
}

// The service is asked first, and the name in memory changes only after it accepts, so a refusal
// leaves both sides with the old name. The request runs without the lock, which SetNodeName takes
// afterwards. True means that the service accepted, even if the guid is not in the lists held
// here.
bool ClientData::ReNameViewGroup(const QString& guid, const QString& name)
{
    if (guid.isEmpty())
        return false;
    const QJsonObject body{{QStringLiteral("guid"), guid}, {QStringLiteral("name"), name}};
    const LibWebCommMgr::Reply reply =
        kvLibWebCommMgr()->request("POST", QStringLiteral("/api/devices/rename"), body);
    if (!reply.reached || reply.code() != 0) {
        qCWarning(lcClientData) << "view rename refused, code" << reply.code();
        return false;
    }
    SetNodeName(guid, name);
    return true;
}

// An empty device list selects every device. Entries in the map for devices that weren't selected
// stay as they are, and a requested guid that is unknown gets no entry.
void ClientData::GetDeviceStatus(const std::vector<std::string>& devices, StatusMap& status) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Group& group : m_groups) {
        for (const Device& device : group.devices) {
            if (!devices.empty() && std::find(devices.begin(), devices.end(), device.guid) == devices.end())
                continue;
            std::map<int, int>& channels = status[device.guid];
            // The caller may pass a map from an earlier call; clearing drops channels the device
            // no longer has.
            channels.clear();
            for (const Channel& channel : device.channels)
                channels[channel.channelNo] = channel.status;
        }
    }
}

// Returns a copy, so the caller can walk it without the lock; changing it doesn't affect the
// stored data.
std::vector<ClientData::Group> ClientData::groups() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_groups;
}

std::vector<ClientData::ViewGroup> ClientData::viewGroups() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_viewGroups;
}

// Pass a null channel to test only for existence. When nothing matches, the output is left
// untouched.
bool ClientData::findChannel(const std::string& channelGuid, Channel* channel) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Group& group : m_groups) {
        for (const Device& device : group.devices) {
            for (const Channel& c : device.channels) {
                if (c.guid == channelGuid) {
                    if (channel)
                        *channel = c;
                    return true;
                }
            }
        }
    }
    return false;
}

// One instance for the whole process, created on the first call.
ClientData* kvClientData()
{
    static ClientData data;
    return &data;
}
