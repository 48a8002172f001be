#pragma once

#include "PlayPageBase.h"

#include <QDateTime>

class KvDownLoadListWidget;
class QLabel;

// The remote playback page: the playback tree of the client data and a grid of test
// feeds that play back from a position (by default the start of the current day, UTC).
// Records: 40 closes the named channel; 45 (playback time) puts every tile at the
// position of the selected tile, so that they play in step; 65 (playback download) shows
// the download list.
class KVPLAYPAGE_EXPORT KvNvrPlayPage : public PlayPageBase
{
    Q_OBJECT
public:
    explicit KvNvrPlayPage(QWidget* parent = nullptr);
    ~KvNvrPlayPage() override;

    QDateTime playbackStart() const { return m_start; }
    void setPlaybackStart(const QDateTime& start);
    KvDownLoadListWidget* downloadList() const { return m_pDownloads; }

protected:
    DeviceTreeModelBase* model() const override;
    std::shared_ptr<CTreeNodeInfo> clientTree() const override;
    int stopType() const override { return KV::NOTIFY_PLAYBACK_STOP_CHANNEL; }
    bool handleOwnRecord(const KV::_NOTIFY_PARAM* record) override;
    void prepareTile(TestFeedTile* tile) override;

private:
    void syncTiles();

    KvDownLoadListWidget* m_pDownloads = nullptr;
    QDateTime m_start;
};
