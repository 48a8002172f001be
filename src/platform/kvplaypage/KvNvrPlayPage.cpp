/*
 * Playback variant of the common play page: it supplies the playback model and tree, holds one
 * start time for the tiles and handles the playback time and download records the base class
 * passes on.
 */
#include "KvNvrPlayPage.h"

#include "ClientData.h"
#include "KvDownLoadListWidget.h"
#include "PlayBackVideoModel.h"
#include "TestFeedTile.h"

#include <QTimeZone>

KvNvrPlayPage::KvNvrPlayPage(QWidget* parent) : PlayPageBase(parent)
{
    setObjectName(QStringLiteral("nvrPlayPage"));
    m_start = QDateTime(QDate::currentDate(), QTime(0, 0), QTimeZone::utc());
    m_pDownloads = new KvDownLoadListWidget(this);
    m_pDownloads->hide();
}

// closeAll() calls the virtual model(), so it has to run here, before this class's override is
// gone.
KvNvrPlayPage::~KvNvrPlayPage()
{
    closeAll();
}

DeviceTreeModelBase* KvNvrPlayPage::model() const
{
    return kvPlayBackVideoModel();
}

std::shared_ptr<CTreeNodeInfo> KvNvrPlayPage::clientTree() const
{
    return kvClientData()->GetRemotePlaybackTree();
}

void KvNvrPlayPage::setPlaybackStart(const QDateTime& start)
{
    // An invalid time keeps the previous start.
    if (!start.isValid())
        return;
    m_start = start;
    for (TestFeedTile* tile : tiles())
        tile->setPlaybackPosition(m_start);
}

void KvNvrPlayPage::prepareTile(TestFeedTile* tile)
{
    tile->setPlaybackPosition(m_start);
}

bool KvNvrPlayPage::handleOwnRecord(const KV::_NOTIFY_PARAM* record)
{
    switch (record->type) {
    case KV::NOTIFY_PLAYBACK_TIME:
        syncTiles();
        return true;
    case KV::NOTIFY_PLAYBACK_DOWNLOAD: {
        // The list opens over the grid's lower right part.
        const QSize size(qMin(width(), 480), qMin(height(), 320));
        // On a page of 1000x700 the list is 480x320 and sits at 520,380; a smaller page shrinks it
        // to fit.
        m_pDownloads->setGeometry(width() - size.width(), height() - size.height(), size.width(),
                                  size.height());
        m_pDownloads->show();
        m_pDownloads->raise();
        return true;
    }
    default:
        return false;
    }
}

void KvNvrPlayPage::syncTiles()
{
    // The selected tile leads and the visible tiles jump to its time.
    const TestFeedTile* lead = selectedTile();
    const QDateTime position = lead ? lead->shownTime() : m_start;
    for (TestFeedTile* tile : tiles())
        tile->setPlaybackPosition(position);
}
