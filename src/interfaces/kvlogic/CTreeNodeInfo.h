#pragma once

#include "KvLogicGlobal.h"

#include <QList>
#include <QString>

#include <memory>
#include <string>

// One node of a device tree: the root, a group, a device, a channel, a view group or a
// view. Trees are handed out by ClientData as fresh copies built for the caller: once a
// tree has been returned nobody else changes it, so it may be read from any thread
// without a lock. The setters exist for the code that builds a tree.
class KVLOGIC_EXPORT CTreeNodeInfo : public std::enable_shared_from_this<CTreeNodeInfo>
{
public:
    enum NodeType
    {
        NODE_ROOT = 0,
        NODE_GROUP = 1,
        NODE_DEVICE = 2,
        NODE_CHANNEL = 3,
        NODE_VIEW_GROUP = 4,
        NODE_VIEW = 5,
    };

    using Ptr = std::shared_ptr<CTreeNodeInfo>;

    CTreeNodeInfo() = default;
    CTreeNodeInfo(NodeType type, const std::string& guid, const QString& name);

    NodeType GetNodeType() const { return m_type; }
    const std::string& GetNodeGuid() const { return m_guid; }
    const QString& GetNodeName() const { return m_name; }
    // Channel number on its device (channels only; 0 otherwise).
    int GetChannelNo() const { return m_channelNo; }
    // Channel status as the service reports it; for a device 1 when online, else 0.
    int GetStatus() const { return m_status; }
    // Device a channel belongs to (channels only).
    const std::string& GetDeviceGuid() const { return m_deviceGuid; }
    const QString& GetIp() const { return m_ip; }
    int GetHttpPort() const { return m_httpPort; }
    const QString& GetUserName() const { return m_userName; }
    const QString& GetDeviceType() const { return m_deviceType; }

    const QList<Ptr>& GetChildrenNode() const { return m_children; }
    // The parent, or null for the root (or when the tree has been released).
    Ptr GetParentNode() const { return m_parent.lock(); }

    // The first node below this one with that guid, or null.
    Ptr FindNode(const std::string& guid) const;
    // Every channel below this node, in tree order.
    QList<Ptr> GetChannels() const;

    void SetNodeName(const QString& name) { m_name = name; }
    void SetChannelNo(int channelNo) { m_channelNo = channelNo; }
    void SetStatus(int status) { m_status = status; }
    void SetDeviceGuid(const std::string& guid) { m_deviceGuid = guid; }
    void SetDeviceParams(const QString& ip, int httpPort, const QString& userName, const QString& type);
    // Appends child and makes this node its parent.
    void AddChildNode(const Ptr& child);

private:
    NodeType m_type = NODE_ROOT;
    std::string m_guid;
    QString m_name;
    int m_channelNo = 0;
    int m_status = 0;
    std::string m_deviceGuid;
    QString m_ip;
    int m_httpPort = 0;
    QString m_userName;
    QString m_deviceType;
    QList<Ptr> m_children;
    std::weak_ptr<CTreeNodeInfo> m_parent;
};
