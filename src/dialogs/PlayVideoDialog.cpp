#include "PlayVideoDialog.h"

#include "KvLogging.h"
#include "SkinMgr.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

const char* const kWindowSheet = "background-color: %1;";
const char* const kPauseImageSheet =
    "border-image:url(./skin/client/default/NvrPlayPage/replay_play_pause.png);";
const char* const kPlayImageSheet = "border-image:url(./skin/client/default/NvrPlayPage/replay_play.png);";
const char* const kNoticeSheet = "color: %1; font-size: 14px;";
const char* const kCloseSheet =
    "QPushButton { border: none; image: url(./skin/client/default/MainFrameUI/icon_close.png); }";

QString skinSheet(const char* sheet)
{
    return SkinMgr::patchSkinPaths(QString::fromLatin1(sheet));
}

} // namespace

PlayVideoDialog::PlayVideoDialog(QWidget* parent) : QWidget(parent)
{
    resize(kWidth, kHeight);
    setWindowFlags(Qt::FramelessWindowHint);
    setStyleSheet(QString::fromLatin1(kWindowSheet).arg(SkinMgr::themeThirdColor()));

    m_pPlayer = new QMediaPlayer(this);
    m_pAudioOutput = new QAudioOutput(this);
    m_pVideoWidget = new QVideoWidget(this);
    m_pPlayer->setAudioOutput(m_pAudioOutput);
    m_pPlayer->setVideoOutput(m_pVideoWidget);

    m_pPlayPauseBtn = new QPushButton(this);
    m_pPlayPauseBtn->setObjectName(QString::fromLatin1(kPlayPauseButtonName));
    m_pPlayPauseBtn->setFixedSize(20, 20);
    setPauseImage();

    m_pCloseBtn = new QPushButton(this);
    m_pCloseBtn->setObjectName(QString::fromLatin1(kCloseButtonName));
    m_pCloseBtn->setFixedSize(25, 25);
    m_pCloseBtn->setStyleSheet(skinSheet(kCloseSheet));

    m_pSlider = new QSlider(Qt::Horizontal, this);
    m_pSlider->setObjectName(QString::fromLatin1(kSliderName));

    m_pNoticeLabel = new QLabel(tr("This file cannot be played."), this);
    m_pNoticeLabel->setObjectName(QString::fromLatin1(kNoticeName));
    m_pNoticeLabel->setAlignment(Qt::AlignCenter);
    m_pNoticeLabel->setStyleSheet(QString::fromLatin1(kNoticeSheet).arg(SkinMgr::secondLevelTextColor()));
    m_pNoticeLabel->hide();

    m_pLoadTimer = new QTimer(this);
    m_pLoadTimer->setSingleShot(true);
    m_pLoadTimer->setInterval(kLoadTimeoutMs);
    connect(m_pLoadTimer, &QTimer::timeout, this, &PlayVideoDialog::onLoadTimedOut);

    buildLayout();
    connectPlayer();
}

void PlayVideoDialog::playVideo(const QString& file)
{
    m_bUnplayable = false;
    m_pNoticeLabel->hide();
    m_pVideoWidget->show();
    m_pPlayer->setSource(QUrl::fromLocalFile(file));
    // A backend may reject the file while taking it as the source.
    if (m_bUnplayable)
        return;
    m_pLoadTimer->start();
    m_pPlayer->play();
    setPauseImage();
}

void PlayVideoDialog::buildLayout()
{
    auto* controls = new QHBoxLayout;
    controls->addWidget(m_pPlayPauseBtn);
    controls->addWidget(m_pSlider);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pCloseBtn, 0, Qt::AlignRight);
    layout->addWidget(m_pVideoWidget, 1);
    layout->addWidget(m_pNoticeLabel, 1);
    layout->addLayout(controls);
}

void PlayVideoDialog::connectPlayer()
{
    connect(m_pPlayPauseBtn, &QPushButton::clicked, this, &PlayVideoDialog::onPlayPauseClicked);
    connect(m_pCloseBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(m_pPlayer, &QMediaPlayer::positionChanged, this, &PlayVideoDialog::onPositionChanged);
    connect(m_pPlayer, &QMediaPlayer::durationChanged, this,
            [this](qint64 duration) { m_pSlider->setMaximum(int(duration)); });
    connect(m_pPlayer, &QMediaPlayer::mediaStatusChanged, this, &PlayVideoDialog::onMediaStatusChanged);
    connect(m_pPlayer, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& text) {
        qCDebug(lcDialogs) << "video cannot be played:" << text;
        showNotice();
    });
    // Only changes made by the user (or a caller) seek; the player's own position reports
    // move the slider without feeding back into the player.
    connect(m_pSlider, &QSlider::valueChanged, this, [this](int value) { m_pPlayer->setPosition(value); });
}

void PlayVideoDialog::setPlayImage()
{
    m_pPlayPauseBtn->setStyleSheet(skinSheet(kPlayImageSheet));
}

void PlayVideoDialog::setPauseImage()
{
    m_pPlayPauseBtn->setStyleSheet(skinSheet(kPauseImageSheet));
}

void PlayVideoDialog::onPlayPauseClicked()
{
    if (m_bUnplayable)
        return;
    if (m_pPlayer->playbackState() == QMediaPlayer::PlayingState) {
        m_pPlayer->pause();
        setPlayImage();
    } else {
        m_pPlayer->play();
        setPauseImage();
    }
}

void PlayVideoDialog::onPositionChanged(qint64 position)
{
    const QSignalBlocker blocker(m_pSlider);
    m_pSlider->setValue(int(position));
}

void PlayVideoDialog::onMediaStatusChanged(QMediaPlayer::MediaStatus status)
{
    if (status != QMediaPlayer::NoMedia && status != QMediaPlayer::LoadingMedia)
        m_pLoadTimer->stop();
    if (status == QMediaPlayer::EndOfMedia) {
        m_pPlayer->stop();
        setPlayImage();
    } else if (status == QMediaPlayer::InvalidMedia) {
        showNotice();
    }
}

void PlayVideoDialog::onLoadTimedOut()
{
    qCDebug(lcDialogs) << "video not loaded after" << kLoadTimeoutMs << "ms:" << m_pPlayer->source();
    showNotice();
}

void PlayVideoDialog::showNotice()
{
    m_pLoadTimer->stop();
    m_bUnplayable = true;
    m_pPlayer->stop();
    m_pVideoWidget->hide();
    m_pNoticeLabel->show();
    setPlayImage();
}
