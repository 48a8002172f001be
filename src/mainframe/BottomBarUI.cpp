#include "mainframe/BottomBarUI.h"

#include "KvAssert.h"
#include "KvLogic.h"
#include "LibWebCommMgr.h"
#include "SkinMgr.h"
#include "common/KvLogging.h"
#include "mainframe/ServiceGate.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSysInfo>
#include <QTimer>

#include <utility>

namespace {

constexpr int kSampleIntervalMs = 1000;
constexpr int kProcessKillWaitMs = 30000;
constexpr int kAlarmBtnSize = 24;
constexpr int kGaugeDiameter = 25;
constexpr int kGaugeRing = 2;
constexpr int kGaugeFontPoints = 9;
constexpr int kRedThreshold = 80;
constexpr int kCpuGaugeOffset = 122;
constexpr int kMemoryGaugeOffset = 16;

} // namespace

BottomBarUI::BottomBarUI(QWidget* parent) : QWidget(parent)
{
    m_pAlarmBtn = new QPushButton(this);
    m_pAlarmBtn->setObjectName(QStringLiteral("bottomAlarmBtn"));
    m_pAlarmBtn->setAccessibleName(tr("Real-time alarms"));
    KvLogic::setMyFixedSize(m_pAlarmBtn, kAlarmBtnSize, kAlarmBtnSize);
    m_pAlarmBtn->setStyleSheet(SkinMgr::patchSkinPaths(
        QStringLiteral("border-image:url(./skin/client/default/MainFrameUI/bottom_alarm.png);"
                       "background: transparent;")));
    auto* layout = new QHBoxLayout(this);
    KvLogic::setLayoutMarginsAndSpacing(layout, 16, 8, 16, 8, layout->spacing());
    layout->addWidget(m_pAlarmBtn, 0, Qt::AlignLeft);
    connect(m_pAlarmBtn, &QPushButton::clicked, this, &BottomBarUI::onAlarmClicked);

    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &BottomBarUI::updateCpuAndMemory);
    m_pTimer->start(kSampleIntervalMs);

#ifdef Q_OS_WIN
    m_pProcess = new QProcess(this);
    connect(m_pProcess, &QProcess::readyRead, this, &BottomBarUI::onReadyRead);
#endif
    m_nCpu = 50;
    m_dMemory = 50.0;
    m_bNewAlarm = false;
    m_bAlarmDlgShown = false;
}

BottomBarUI::~BottomBarUI()
{
    if (m_pProcess && m_pProcess->state() != QProcess::NotRunning) {
        m_pProcess->kill();
        m_pProcess->waitForFinished(kProcessKillWaitMs);
    }
}

void BottomBarUI::setAlarmBtnVisible(bool visible)
{
    m_pAlarmBtn->setVisible(visible);
    m_bNewAlarm = false;
    update();
}

void BottomBarUI::followAlarmPanel(QWidget* panel)
{
    if (m_pAlarmPanel)
        m_pAlarmPanel->removeEventFilter(this);
    m_pAlarmPanel = panel;
    if (panel)
        panel->installEventFilter(this);
    if (m_bNewAlarm && isAlarmDlgShown()) {
        m_bNewAlarm = false;
        update();
    }
}

bool BottomBarUI::isAlarmDlgShown() const
{
    // The panel's own flag, not isVisible(): the main window may be hidden or minimised
    // while the panel is open in it.
    if (m_pAlarmPanel)
        return !m_pAlarmPanel->isHidden();
    return m_bAlarmDlgShown;
}

bool BottomBarUI::eventFilter(QObject* watched, QEvent* event)
{
    // ShowToParent and HideToParent come with every change of the panel's own flag, also
    // while the main window is not on screen (Show and Hide would not).
    if (watched == m_pAlarmPanel && event->type() == QEvent::ShowToParent && m_bNewAlarm) {
        m_bNewAlarm = false; // the panel shows the alarms now
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void BottomBarUI::onAlarmClicked()
{
    // The alarm panel is a page of the service: it opens only while the link is there;
    // an open one may always be closed.
    if (!isAlarmDlgShown() && !ServiceGate::allows(this))
        return;
    m_bNewAlarm = false;
    update();
    emit showRealAlarmInfo(!isAlarmDlgShown());
}

void BottomBarUI::onAlarmInfo()
{
    // The button's own visibility: the bar itself may not be shown yet (full screen).
    if (m_pAlarmBtn->isHidden() || isAlarmDlgShown() || m_bNewAlarm)
        return;
    m_bNewAlarm = true;
    // Painted now rather than with the next processor sample, which may never come.
    update();
}

void BottomBarUI::slot_updateAlarmInfo(bool show)
{
    m_bAlarmDlgShown = show;
}

void BottomBarUI::updateCpuAndMemory()
{
    if (const std::optional<double> memory = readMemoryLoad()) {
        m_dMemory = *memory;
        if (!std::exchange(m_bMemoryRead, true))
            update();
    }
#ifdef Q_OS_WIN
    startTypeperf();
#else
    sampleProcStat();
#endif
}

#ifdef Q_OS_WIN

// One long-running typeperf child writes a sample per second; a new child starts only
// once the previous one has ended. It is started by its full path in the system folder:
// a bare name would also be looked up in the working directory and the search path,
// where any program called typeperf would run in its place.
void BottomBarUI::startTypeperf()
{
    if (m_pProcess->state() != QProcess::NotRunning)
        return;
    static const QString program = systemTypeperfPath();
    if (program.isEmpty()) {
        static bool warned = false;
        if (!std::exchange(warned, true))
            qCWarning(lcMainFrame) << "no system folder: the processor load is not sampled";
        return;
    }
    m_pProcess->start(program, {typeperfCounter(QSysInfo::productVersion())}, QIODevice::ReadWrite);
}

#else

// The load is the change of the kernel's processor times between two ticks, read from
// /proc/stat within the tick itself: no child process, so there is never more than one
// reading under way and nothing to wait for or to kill.
void BottomBarUI::sampleProcStat()
{
    const std::optional<CpuTimes> times = readCpuTimes();
    if (!times)
        return;
    const std::optional<CpuTimes> before = std::exchange(m_lastCpuTimes, times);
    if (!before)
        return;
    if (const std::optional<int> cpu = cpuLoadBetween(*before, *times))
        takeCpuSample(*cpu);
}

#endif

void BottomBarUI::onReadyRead()
{
    KV_ASSERT(m_pProcess, return);
    std::optional<int> cpu;
    while (m_pProcess->canReadLine()) {
        if (const std::optional<int> sample =
                cpuFromTypeperfLine(QString::fromLocal8Bit(m_pProcess->readLine())))
            cpu = sample;
    }
    // A console tool may ignore this; whatever it still writes is read the same way.
    m_pProcess->terminate();
    if (cpu)
        takeCpuSample(*cpu);
}

void BottomBarUI::takeCpuSample(int cpu)
{
    m_nCpu = cpu;
    m_bCpuRead = true;
    kvLibWebCommMgr()->setCpuAndMemory(m_nCpu, m_dMemory);
    update();
}

QColor BottomBarUI::gaugeColor(int value)
{
    return QColor(value >= kRedThreshold ? SkinMgr::cpuRedColor() : QStringLiteral("#00C385"));
}

QString BottomBarUI::gaugeText(std::optional<int> value)
{
    return value ? QString::number(*value) : QStringLiteral("-");
}

void BottomBarUI::drawGauge(QPainter& painter, int right, int offset, int value)
{
    drawRing(painter, QRectF(right - offset - 25.5, 7.5, kGaugeDiameter, kGaugeDiameter), gaugeColor(value),
             value, gaugeText(value));
}

void BottomBarUI::drawEmptyGauge(QPainter& painter, int right, int offset)
{
    drawRing(painter, QRectF(right - offset - 25.5, 7.5, kGaugeDiameter, kGaugeDiameter),
             QColor(SkinMgr::secondLevelTextColor()), 0, gaugeText(std::nullopt));
}

void BottomBarUI::drawRing(QPainter& painter, const QRectF& circle, const QColor& color, int value,
                           const QString& text)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF inner = circle.adjusted(kGaugeRing, kGaugeRing, -kGaugeRing, -kGaugeRing);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(SkinMgr::cpuRoundedProgressColor()));
    painter.drawEllipse(circle);
    // From 12 o'clock clockwise, in sixteenths of a degree.
    if (value > 0) {
        painter.setBrush(color);
        painter.drawPie(circle, 90 * 16, int(-value / 100.0 * 360.0 * 16.0));
    }
    painter.setBrush(QColor(SkinMgr::themeSecondColor()));
    painter.drawEllipse(inner);

    QFont font = painter.font();
    font.setPointSize(kGaugeFontPoints);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(inner, Qt::AlignCenter, text);
}

void BottomBarUI::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_pAlarmBtn->setAccessibleName(tr("Real-time alarms"));
    QWidget::changeEvent(event);
}

void BottomBarUI::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area = rect();
    painter.fillRect(area, QColor(SkinMgr::themeSecondColor()));

    if (m_bNewAlarm) {
        const QColor red(SkinMgr::alarmRedColor());
        painter.setPen(red);
        painter.setBrush(red);
        painter.drawEllipse(area.left() + 33, 10, 5, 5);
    }

    const int right = area.right();
    if (m_bCpuRead)
        drawGauge(painter, right, kCpuGaugeOffset, m_nCpu);
    else
        drawEmptyGauge(painter, right, kCpuGaugeOffset);
    if (m_bMemoryRead)
        drawGauge(painter, right, kMemoryGaugeOffset, int(m_dMemory));
    else
        drawEmptyGauge(painter, right, kMemoryGaugeOffset);

    painter.setPen(QColor(SkinMgr::oneLevelTextColor()));
    painter.drawText(QRect(right - 200, 12, 60, 17), Qt::AlignCenter,
                     QStringLiteral("CPU") + QStringLiteral(": "));
    painter.drawText(QRect(right - 110, 12, 60, 17), Qt::AlignCenter, tr("Memory") + QStringLiteral(": "));
}

#include "moc_BottomBarUI.cpp"
