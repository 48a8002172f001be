#include "mainframe/LoadingDlg.h"

#include "KvLogic.h"
#include "LibWebCommMgr.h"
#include "LoadingMgr.h"
#include "SkinMgr.h"
#include "common/KvLogging.h"
#include "mainframe/CustomProgressBar.h"

#include <QLabel>
#include <QPixmap>
#include <QTimer>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 335;
constexpr int kFullPercent = 100;
// Creeping stops one point short: only a reported value completes the bar.
constexpr int kCreepLimit = 99;

const char* const kBackgroundSheet =
    "QWidget{border-image: url(./skin/client/default/MainFrameUI/loading.png); background: transparent;}";
const char* const kLogoPath = "./skin/client/custom/loading_logo.png";
const char* const kLogoSheet = "QLabel{background: transparent;}";
const char* const kTextSheet = "QLabel {font-weight: 400; font-size: 14px; color: %1; line-height: 19px; "
                               "text-align: left; background: transparent;}";
const char* const kBandSheet = "QLabel {background-color: %1;}";

// One set shared by all loading windows. The values are read when a run starts, so a change leaves
// a run in progress at its old pace.
struct Intervals
{
    int mainFrameTickMs = LoadingDlg::kMainFrameTickMs;
    int serviceTickMs = LoadingDlg::kServiceTickMs;
    int statusCheckMs = LoadingDlg::kStatusCheckMs;
};

Intervals& intervals()
{
    static Intervals current;
    return current;
}

// Zero and negative values select the fallback, so passing 0 to setTimerIntervals() restores that
// default.
int orDefault(int value, int fallback)
{
    return value > 0 ? value : fallback;
}

} // namespace

LoadingDlg::LoadingDlg(bool bMainFrameMode, QWidget* parent)
    : QDialog(parent), m_bMainFrameMode(bMainFrameMode)
{
    // Must come first: showProgress() below writes to the bar and the label created here.
    buildWidgets();
    m_nProgress = 0;
    m_pProgressTimer = new QTimer(this);
    m_strText = tr("Loading") + QStringLiteral("...");
    if (!m_bMainFrameMode) {
        m_pStatusTimer = new QTimer(this);
        connect(m_pStatusTimer, &QTimer::timeout, this, &LoadingDlg::getServerStatus);
    }
    connect(m_pProgressTimer, &QTimer::timeout, this, &LoadingDlg::updateProgressBar);
    showProgress();
    connect(LoadingMgr::instance(), &LoadingMgr::progressChanged, this, &LoadingDlg::setProgress);
}

LoadingDlg::~LoadingDlg() = default;

void LoadingDlg::setTimerIntervals(int mainFrameTickMs, int serviceTickMs, int statusCheckMs)
{
    intervals().mainFrameTickMs = orDefault(mainFrameTickMs, kMainFrameTickMs);
    intervals().serviceTickMs = orDefault(serviceTickMs, kServiceTickMs);
    intervals().statusCheckMs = orDefault(statusCheckMs, kStatusCheckMs);
}

void LoadingDlg::buildWidgets()
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setAttribute(Qt::WA_TranslucentBackground);
    KvLogic::setMyFixedSize(this, kWidth, kHeight);

    // Siblings, not children of the background, so that its sheet reaches nothing else.
    auto* background = new QWidget(this);
    background->setObjectName(QStringLiteral("loadingBackground"));
    background->setGeometry(0, 0, kWidth, kHeight);
    background->setStyleSheet(SkinMgr::patchSkinPaths(QLatin1String(kBackgroundSheet)));

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("loadingLogo"));
    logo->move(24, 30);
    logo->setStyleSheet(QLatin1String(kLogoSheet));
    const QPixmap logoPicture = SkinMgr::loadPixmap(SkinMgr::patchSkinPaths(QLatin1String(kLogoPath)));
    if (!logoPicture.isNull()) {
        logo->setPixmap(logoPicture);
        // The size is in device-independent pixels: a picture 200 pixels wide with a pixel ratio
        // of 2 gets a label 100 wide.
        logo->setFixedSize(logoPicture.deviceIndependentSize().toSize());
    }

    m_pTextLabel = new QLabel(this);
    m_pTextLabel->setObjectName(QStringLiteral("loadingText"));
    m_pTextLabel->setGeometry(24, 232, 300, 20);
    m_pTextLabel->setStyleSheet(QString::fromLatin1(kTextSheet).arg(SkinMgr::secondLevelTextColor()));

    auto* band = new QLabel(this);
    band->setObjectName(QStringLiteral("loadingBand"));
    band->setGeometry(0, 264, kWidth, 70);
    band->setStyleSheet(QString::fromLatin1(kBandSheet).arg(SkinMgr::loadProgressBar()));

    // Created after the band, so it is stacked above it; it lies inside the band's area.
    m_pProgressBar = new CustomProgressBar(this);
    m_pProgressBar->setObjectName(QStringLiteral("loadingProgressBar"));
    m_pProgressBar->setGeometry(24, 295, 590, 10);
    m_pProgressBar->setRange(0, kFullPercent);
    m_pProgressBar->setValue(0);
}

void LoadingDlg::showLoadingUI()
{
    if (isRunning()) {
        // One run at a time; a second call only brings the window back.
        show();
        return;
    }
    m_nProgress = 0;
    m_nStatusChecks = 0;
    m_bServiceEnded = false;
    showProgress();
    if (m_bMainFrameMode) {
        m_pProgressTimer->start(intervals().mainFrameTickMs);
        show();
        return;
    }
    m_pProgressTimer->start(intervals().serviceTickMs);
    m_pStatusTimer->start(intervals().statusCheckMs);
    exec();
}

// QDialog routes Escape and a close request here, so neither can dismiss the window while a run is
// active.
void LoadingDlg::reject()
{
    if (!isRunning())
        QDialog::reject();
}

void LoadingDlg::setProgress(int progress)
{
    // Outside a run there is nothing to follow: a stage reported to the loading manager
    // for another window must not end a run that has not begun.
    if (!isRunning() || progress < m_nProgress)
        return;
    if (progress > 0)
        beginMoving();
    // Values above 100 are cut to 100. With the bar at 45, a reported 40 was dropped above, while
    // 60 is taken and the next tick creeps on to 61.
    m_nProgress = qMin(progress, kFullPercent);
    showProgress();
    qCDebug(lcMainFrame).noquote() << "setProgress" << m_pTextLabel->text();
    if (m_nProgress >= kFullPercent)
        finishRun();
}

void LoadingDlg::updateProgressBar()
{
    if (!isRunning())
        return;
    if (!m_bMainFrameMode && m_serviceEnded && m_serviceEnded()) {
        // Nothing more can come up: the wait would only creep on for minutes.
        qCDebug(lcMainFrame) << "the local service process ended during the wait";
        m_bServiceEnded = true;
        // Lets start() go out before end() even when the process is found ended on the very first
        // tick. The progress is still below 100 here, so finishRun() rejects the dialog.
        beginMoving();
        finishRun();
        return;
    }
    beginMoving();
    m_nProgress = qMin(m_nProgress + 1, kCreepLimit);
    showProgress();
    qCDebug(lcMainFrame).noquote() << "updateProgressBar" << m_pTextLabel->text();
}

void LoadingDlg::getServerStatus()
{
    if (!isRunning())
        return;
    // The request runs an event loop of its own; the run may end meanwhile.
    const int status = kvLibWebCommMgr()->getServerStatus();
    if (!isRunning())
        return;
    if (status == LibWebCommMgr::SERVER_RUNNING) {
        setProgress(kFullPercent);
        return;
    }
    // Counts only answers other than running; reaching the limit ends the run as rejected, because
    // the creeping bar stays below 100.
    if (++m_nStatusChecks >= kMaxStatusChecks) {
        qCDebug(lcMainFrame) << "the local service did not come up after" << m_nStatusChecks << "checks";
        finishRun();
    }
}

void LoadingDlg::showProgress()
{
    m_pProgressBar->setValue(m_nProgress);
    m_pTextLabel->setText(m_strText + QStringLiteral("(%1%)").arg(m_nProgress));
}

bool LoadingDlg::isRunning() const
{
    return m_pProgressTimer->isActive();
}

// Call this before changing m_nProgress: the value 0 is what tells that start() is still due in
// this run.
void LoadingDlg::beginMoving()
{
    // A run starts at 0 %: its first movement, a tick or a reported value, is the start.
    if (m_nProgress == 0)
        emit start();
}

void LoadingDlg::finishRun()
{
    const bool serviceUp = m_nProgress >= kFullPercent;
    m_pProgressTimer->stop();
    if (m_pStatusTimer)
        m_pStatusTimer->stop();
    // The bar and the text keep the last value; the next run starts again from 0.
    m_nProgress = 0;
    if (m_bMainFrameMode)
        hide();
    else
        done(serviceUp ? QDialog::Accepted : QDialog::Rejected);
    emit end();
}

#include "moc_LoadingDlg.cpp"
