/*
 * Live variant of the common play page; its destructor closes the channels while model() still
 * resolves to this class.
 */
#include "LivePage.h"

#include "ClientData.h"
#include "VideoModel.h"

LivePage::LivePage(QWidget* parent) : PlayPageBase(parent)
{
    setObjectName(QStringLiteral("livePage"));
}

LivePage::~LivePage()
{
    closeAll();
}

DeviceTreeModelBase* LivePage::model() const
{
    return kvVideoModel();
}

std::shared_ptr<CTreeNodeInfo> LivePage::clientTree() const
{
    return kvClientData()->GetPreviewTree();
}
