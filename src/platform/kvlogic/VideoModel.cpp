/*
 * One shared preview-tree model; its live-page flag is swapped atomically, so the signal fires
 * only on a real change.
 */
#include "VideoModel.h"

VideoModel::VideoModel(QObject* parent) : DeviceTreeModelBase(PreviewTree, parent) {}

void VideoModel::isLivePage(bool livePage)
{
    if (m_livePage.exchange(livePage) != livePage)
        emit sig_livePageChanged(livePage);
}

void VideoModel::setP2PLoginState(bool loggedIn)
{
    m_p2pLoggedIn.store(loggedIn);
}

VideoModel* kvVideoModel()
{
    static VideoModel model;
    return &model;
}
