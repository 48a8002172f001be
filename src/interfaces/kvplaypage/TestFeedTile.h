#pragma once

#include "KvPlayPageGlobal.h"

#include <QDateTime>
#include <QWidget>

#include <string>

class QTimer;

// One tile of a play page's grid. With a channel it draws a test feed instead of video:
// the channel's name, the clock time (the wall clock for live view, the playback
// position for playback) and a moving pattern. The pattern moves, by a timer, only while
// the tile is visible and has a channel. An offline channel shows "Offline" and no motion.
// A stalled feed (its source, the local service, is out of reach) keeps its last picture,
// says "Reconnecting..." and does not move until it is loaded again (reloadFeed).
class KVPLAYPAGE_EXPORT TestFeedTile : public QWidget
{
    Q_OBJECT
public:
    explicit TestFeedTile(int index, QWidget* parent = nullptr);
    ~TestFeedTile() override;

    int index() const { return m_index; }
    void setChannel(const std::string& guid, const QString& name, bool online);
    void clearChannel();
    bool hasChannel() const { return !m_guid.empty(); }
    const std::string& channelGuid() const { return m_guid; }
    QString channelName() const { return m_name; }
    void setChannelName(const QString& name);
    bool isOnline() const { return m_bOnline; }
    void setOnline(bool online);
    bool isRecording() const { return m_bRecording; }
    void setRecording(bool recording);

    // Playback tiles show a position that advances with the clock instead of the time.
    void setPlaybackPosition(const QDateTime& position);
    QDateTime shownTime() const;
    bool isPlayback() const { return m_playbackStart.isValid(); }

    void setStalled(bool stalled);
    bool isStalled() const { return m_bStalled; }
    // Loads the feed again: no longer stalled, from its first frame.
    void reloadFeed();

    void setSelected(bool selected);
    bool isSelected() const { return m_bSelected; }
    bool isAnimating() const;
    int frameCount() const { return m_frame; }

signals:
    void clicked(int index);
    void doubleClicked(int index);

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void updateAnimation();

    QTimer* m_pTimer = nullptr;
    const int m_index;
    std::string m_guid;
    QString m_name;
    QDateTime m_playbackStart;
    qint64 m_playbackStartedAtMs = 0;
    int m_frame = 0;
    bool m_bOnline = false;
    bool m_bRecording = false;
    bool m_bSelected = false;
    bool m_bStalled = false;
};
