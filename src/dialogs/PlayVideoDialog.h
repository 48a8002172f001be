#pragma once

#include <QMediaPlayer>
#include <QPoint>
#include <QString>
#include <QWidget>

class QAudioOutput;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class QVideoWidget;

// A frameless window that plays one local video file: a close button at the top right,
// the picture, and a row with the play/pause button and the position slider (in
// milliseconds). The window starts empty; playVideo() gives it its file and starts it.
// At the end of the file the player stops and shows the play image; play/pause then
// starts the file again from the beginning. A file that cannot be played leaves the
// window open with a short notice in place of the picture; so does a file that the
// player has not loaded within kLoadTimeoutMs (a damaged file can leave the decoder
// waiting without an error).
//
// The window opens centred on the main window with a 1-pixel border in the skin's
// colours, is dragged with the left button anywhere outside its controls, and shows the
// position and the length of the file beside the slider ("01:05 / 03:20").
class PlayVideoDialog : public QWidget
{
    Q_OBJECT
public:
    explicit PlayVideoDialog(QWidget* parent = nullptr);

    void playVideo(const QString& file);

    static constexpr const char* kPlayPauseButtonName = "playVideoPlayPauseBtn";
    static constexpr const char* kCloseButtonName = "playVideoCloseBtn";
    static constexpr const char* kSliderName = "playVideoSlider";
    static constexpr const char* kNoticeName = "playVideoNotice";
    static constexpr const char* kTimeName = "playVideoTime";
    static constexpr int kLoadTimeoutMs = 5000;

    // "position / length" in minutes and seconds, with hours when the file has them.
    static QString timeText(qint64 positionMs, qint64 durationMs);

protected:
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void buildLayout();
    void connectPlayer();
    void setPlayImage();
    void setPauseImage();
    void onPlayPauseClicked();
    void onPositionChanged(qint64 position);
    void onMediaStatusChanged(QMediaPlayer::MediaStatus status);
    void onLoadTimedOut();
    void showNotice();
    void updateTime();

    QMediaPlayer* m_pPlayer = nullptr;
    QAudioOutput* m_pAudioOutput = nullptr;
    QVideoWidget* m_pVideoWidget = nullptr;
    QPushButton* m_pPlayPauseBtn = nullptr;
    QPushButton* m_pCloseBtn = nullptr;
    QSlider* m_pSlider = nullptr;
    QLabel* m_pNoticeLabel = nullptr;
    QLabel* m_pTimeLabel = nullptr;
    QTimer* m_pLoadTimer = nullptr;
    bool m_bUnplayable = false;
    bool m_bPlaced = false;
    bool m_bDragging = false;
    QPoint m_dragOffset;
};
