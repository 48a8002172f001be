#pragma once

#include <QMediaPlayer>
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
    static constexpr int kLoadTimeoutMs = 5000;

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

    QMediaPlayer* m_pPlayer = nullptr;
    QAudioOutput* m_pAudioOutput = nullptr;
    QVideoWidget* m_pVideoWidget = nullptr;
    QPushButton* m_pPlayPauseBtn = nullptr;
    QPushButton* m_pCloseBtn = nullptr;
    QSlider* m_pSlider = nullptr;
    QLabel* m_pNoticeLabel = nullptr;
    QTimer* m_pLoadTimer = nullptr;
    bool m_bUnplayable = false;
};
