/*
 * Holds a tree of devices and channels that is built with AddChildNode() and searched from any
 * node downwards. Children are owned through shared pointers, while the link to the parent is
 * weak.
 */
#include "CTreeNodeInfo.h"

#include "KvAssert.h"

CTreeNodeInfo::CTreeNodeInfo(NodeType type, const std::string& guid, const QString& name)
    : m_type(type), m_guid(guid), m_name(name)
{
}

void CTreeNodeInfo::SetDeviceParams(const QString& ip, int httpPort, const QString& userName,
                                    const QString& type)
{
    m_ip = ip;
    m_httpPort = httpPort;
    m_userName = userName;
    m_deviceType = type;
}

void CTreeNodeInfo::AddChildNode(const Ptr& child)
{
    KV_ASSERT(child, return);
    // Weak, so that parent and child do not keep each other alive.
    child->m_parent = weak_from_this();
    m_children.append(child);
}

CTreeNodeInfo::Ptr CTreeNodeInfo::FindNode(const std::string& guid) const
{
    for (const Ptr& child : m_children) {
        if (child->m_guid == guid)
            return child;
        // Depth first: a child's whole subtree is searched before its next sibling.
        if (Ptr found = child->FindNode(guid))
            return found;
    }
    return nullptr;
}

QList<CTreeNodeInfo::Ptr> CTreeNodeInfo::GetChannels() const
{
    QList<Ptr> channels;
    for (const Ptr& child : m_children) {
        // Nodes below a channel are not collected.
        if (child->m_type == NODE_CHANNEL)
            channels.append(child);
        else
            channels.append(child->GetChannels());
    }
    return channels;
}
