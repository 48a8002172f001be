#pragma once

#include "mainframe/CpuSample.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QPainter;
class QProcess;
class QPushButton;
class QTimer;

// The band at the bottom of the main window: the alarm button (with a red dot while an
// alarm has come in unseen) and two painted ring gauges with the machine's processor and
// memory load, sampled every second and reported to the session. Until its first
// reading a gauge shows a dash on an empty ring, not a made-up load.
//
// The alarm panel is a page of the local service: while the link to it is lost the
// button does not open the panel but shows ServiceGate's notice (an open panel still
// closes), and the red dot stays.
//
// Whether the alarm panel is open is read from the panel itself (followAlarmPanel), never
// kept as a guess of its own: page changes, refused clicks and the panel's own buttons all
// change what is on screen in different ways, and the button's next click and the red dot
// must agree with what the user sees.
class BottomBarUI : public QWidget
{
    Q_OBJECT
public:
    explicit BottomBarUI(QWidget* parent);
    ~BottomBarUI() override;

    // Shows or hides the alarm button (hidden while the Alarm Information tab is current);
    // clears the red dot. The panel's state is not touched.
    void setAlarmBtnVisible(bool visible);
    // The alarm panel whose visibility the button follows from now on; opening it clears the dot.
    void followAlarmPanel(QWidget* panel);

    QPushButton* alarmButton() const { return m_pAlarmBtn; }
    bool hasNewAlarm() const { return m_bNewAlarm; }
    // The followed panel is open (not hidden); without one, the state it last reported.
    bool isAlarmDlgShown() const;
    int cpuLoad() const { return m_nCpu; }
    double memoryLoad() const { return m_dMemory; }
    // What the two gauges show: the load in percent, or "-" before the first reading.
    QString cpuGaugeText() const { return gaugeText(m_bCpuRead ? std::optional<int>(m_nCpu) : std::nullopt); }
    QString memoryGaugeText() const
    {
        return gaugeText(m_bMemoryRead ? std::optional<int>(int(m_dMemory)) : std::nullopt);
    }
    static QString gaugeText(std::optional<int> value);

    // One ring gauge with value (0..100) whose circle ends offset pixels left of right.
    // Leaves the painter's font at 9 points.
    static void drawGauge(QPainter& painter, int right, int offset, int value);
    // The same gauge without a reading yet: the empty ring and a dash.
    static void drawEmptyGauge(QPainter& painter, int right, int offset);
    // The colour of a gauge's arc and number.
    static QColor gaugeColor(int value);

signals:
    void showRealAlarmInfo(bool bshow);

public slots:
    // Asks for the panel's other state; the state itself changes only when the panel does.
    void onAlarmClicked();
    void onAlarmInfo();
    // A report of the panel's state; with a followed panel, the panel itself is read instead.
    void slot_updateAlarmInfo(bool show);

private slots:
    void updateCpuAndMemory();
    void onReadyRead();

protected:
    void paintEvent(QPaintEvent* event) override;
    // A change of language names the alarm button again.
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
#ifdef Q_OS_WIN
    void startTypeperf();
#else
    void sampleProcStat();
#endif
    void takeCpuSample(int cpu);
    static void drawRing(QPainter& painter, const QRectF& circle, const QColor& color, int value,
                         const QString& text);

    QTimer* m_pTimer = nullptr;
    QProcess* m_pProcess = nullptr; // the typeperf child on Windows; null elsewhere
    int m_nCpu = 50;
    double m_dMemory = 50.0;
    QPushButton* m_pAlarmBtn = nullptr;
    bool m_bCpuRead = false;    // a processor sample has come in
    bool m_bMemoryRead = false; // a memory reading has come in
    bool m_bNewAlarm = false;
    bool m_bAlarmDlgShown = false;          // the last report, used only while no panel is followed
    QPointer<QWidget> m_pAlarmPanel;        // the followed panel
    std::optional<CpuTimes> m_lastCpuTimes; // previous /proc/stat reading (not Windows)
};
