/*
 * Plays a local video and keeps the button image, slider and time text in step with the player.
 * playVideo() resets the state, hands over the file and starts a load timer; the player's signals
 * then either stop that timer or lead to showNotice(). Player errors, an invalid media status and
 * the timeout all end there, and the m_bUnplayable flag it sets blocks the play/pause button until
 * the next playVideo(). Position reports move the slider, while slider changes made elsewhere seek
 * in the player.
 */
#include "dialogs/PlayVideoDialog.h"

#include "SkinMgr.h"
#include "WindowPlacement.h"
#include "common/KvLogging.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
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
const char* const kTimeSheet = "color: %1; font-size: 12px;";

// Negative times count as 0 and parts of a second are dropped. 65000 ms gives "01:05"; 3725000 ms
// with hours gives "1:02:05". Without hours the minutes are not wrapped at 60, so the caller has
// to ask for hours from one hour on.
QString clockText(qint64 ms, bool withHours)
{
    const qint64 seconds = qMax<qint64>(0, ms) / 1000;
    const QLatin1Char zero('0');
    if (withHours)
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg(seconds / 60 % 60, 2, 10, zero)
            .arg(seconds % 60, 2, 10, zero);
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, zero).arg(seconds % 60, 2, 10, zero);
}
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
    // A sheet without a selector also reaches the child widgets, so the controls get this
    // background unless their own sheet sets another.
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

    m_pTimeLabel = new QLabel(timeText(0, 0), this);
    m_pTimeLabel->setObjectName(QString::fromLatin1(kTimeName));
    m_pTimeLabel->setStyleSheet(QString::fromLatin1(kTimeSheet).arg(SkinMgr::oneLevelTextColor()));

    m_pLoadTimer = new QTimer(this);
    // Single shot: one start gives at most one timeout, so a file is given up once and not every
    // five seconds.
    m_pLoadTimer->setSingleShot(true);
    m_pLoadTimer->setInterval(kLoadTimeoutMs);
    connect(m_pLoadTimer, &QTimer::timeout, this, &PlayVideoDialog::onLoadTimedOut);

    // Both calls use the widgets, the player and the timer made above, so they have to come after
    // them.
    buildLayout();
    connectPlayer();
    WindowPlacement::addBorder(this, SkinMgr::dlgBorderColor());
}

// Either time reaching one hour switches both halves, so they share one form: 65000 of 3725000 ms
// reads "0:01:05 / 1:02:05".
QString PlayVideoDialog::timeText(qint64 positionMs, qint64 durationMs)
{
    const bool withHours = durationMs >= 3600 * 1000 || positionMs >= 3600 * 1000;
    return clockText(positionMs, withHours) + QStringLiteral(" / ") + clockText(durationMs, withHours);
}

void PlayVideoDialog::playVideo(const QString& file)
{
    // Cleared before setSource(), since a failure reported during that call sets the flag again;
    // clearing it afterwards would lose the failure.
    m_bUnplayable = false;
    m_pNoticeLabel->hide();
    m_pVideoWidget->show();
    m_pPlayer->setSource(QUrl::fromLocalFile(file));
    // A backend may reject the file while taking it as the source.
    if (m_bUnplayable)
        return;
    // Starting a timer that still runs restarts it, so a second file gets the full waiting time of
    // its own.
    m_pLoadTimer->start();
    m_pPlayer->play();
    setPauseImage();
}

void PlayVideoDialog::buildLayout()
{
    auto* controls = new QHBoxLayout;
    controls->addWidget(m_pPlayPauseBtn);
    controls->addWidget(m_pSlider);
    controls->addWidget(m_pTimeLabel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pCloseBtn, 0, Qt::AlignRight);
    // The picture and the notice have the same stretch and are shown in turn. A hidden widget
    // takes no room in a layout, so the notice fills the place of the picture.
    layout->addWidget(m_pVideoWidget, 1);
    layout->addWidget(m_pNoticeLabel, 1);
    layout->addLayout(controls);
}

void PlayVideoDialog::connectPlayer()
{
    connect(m_pPlayPauseBtn, &QPushButton::clicked, this, &PlayVideoDialog::onPlayPauseClicked);
    connect(m_pCloseBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(m_pPlayer, &QMediaPlayer::positionChanged, this, &PlayVideoDialog::onPositionChanged);
    // The slider counts in milliseconds, so its value goes to setPosition() without conversion.
    // The length arrives by signal, after the file has been set.
    connect(m_pPlayer, &QMediaPlayer::durationChanged, this, [this](qint64 duration) {
        m_pSlider->setMaximum(int(duration));
        updateTime();
    });
    connect(m_pPlayer, &QMediaPlayer::mediaStatusChanged, this, &PlayVideoDialog::onMediaStatusChanged);
    // The player's own error text goes to the log only; the user sees the fixed notice.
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

// Paused and stopped both take the second branch, so one click resumes a paused file or replays
// one that has ended.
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
    // Blocks valueChanged until the function returns; the slider still redraws, as that does not
    // depend on its signals.
    const QSignalBlocker blocker(m_pSlider);
    m_pSlider->setValue(int(position));
    updateTime();
}

void PlayVideoDialog::updateTime()
{
    // Reads both values from the player, so the text is right whichever of the two signals came
    // first.
    m_pTimeLabel->setText(timeText(m_pPlayer->position(), m_pPlayer->duration()));
}

void PlayVideoDialog::showEvent(QShowEvent* e)
{
    // Placed once, before it first appears; later shows keep where the user dragged it.
    if (!m_bPlaced && !e->spontaneous()) {
        m_bPlaced = true;
        WindowPlacement::placeOverMainWindow(this);
    }
    QWidget::showEvent(e);
}

void PlayVideoDialog::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || isMaximized() || isFullScreen()) {
        QWidget::mousePressEvent(e);
        return;
    }
    m_bDragging = true;
    // Distance from the window's corner to the cursor. With the corner at (200, 100), a press at
    // (250, 130) stores (50, 30); a cursor at (300, 150) then puts the corner at (250, 120).
    m_dragOffset = e->globalPosition().toPoint() - frameGeometry().topLeft();
    e->accept();
}

void PlayVideoDialog::mouseMoveEvent(QMouseEvent* e)
{
    // Needs both the flag and the held button, so a missed release does not leave the window
    // following the cursor.
    if (!m_bDragging || !(e->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(e);
        return;
    }
    move(e->globalPosition().toPoint() - m_dragOffset);
    e->accept();
}

void PlayVideoDialog::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_bDragging = false;
    QWidget::mouseReleaseEvent(e);
}

void PlayVideoDialog::onMediaStatusChanged(QMediaPlayer::MediaStatus status)
{
    // Every status but these two means that loading has come to an outcome, good or bad, so the
    // timeout must no longer fire.
    if (status != QMediaPlayer::NoMedia && status != QMediaPlayer::LoadingMedia)
        m_pLoadTimer->stop();
    if (status == QMediaPlayer::EndOfMedia) {
        // Stopping returns the player to the start, so the next play() begins there.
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

// May run twice for one file, for instance on an error and an invalid status; repeating the steps
// changes nothing.
void PlayVideoDialog::showNotice()
{
    m_pLoadTimer->stop();
    m_bUnplayable = true;
    m_pPlayer->stop();
    m_pVideoWidget->hide();
    m_pNoticeLabel->show();
    setPlayImage();
}

#include "moc_PlayVideoDialog.cpp"
