#pragma once

#include "CpuSample.h"

#include <QWidget>

#include <optional>

class QPainter;
class QProcess;
class QPushButton;
class QTimer;

// The band at the bottom of the main window: the alarm button (with a red dot while an
// alarm has come in unseen) and two painted ring gauges with the machine's processor and
// memory load, sampled every second and reported to the session.
class BottomBarUI : public QWidget
{
    Q_OBJECT
public:
    explicit BottomBarUI(QWidget* parent);
    ~BottomBarUI() override;

    void setAlarmBtnVisible(bool visible);

    QPushButton* alarmButton() const { return m_pAlarmBtn; }
    bool hasNewAlarm() const { return m_bNewAlarm; }
    bool isAlarmDlgShown() const { return m_bAlarmDlgShown; }
    int cpuLoad() const { return m_nCpu; }
    double memoryLoad() const { return m_dMemory; }

    // One ring gauge with value (0..100) whose circle ends offset pixels left of right.
    // Leaves the painter's font at 9 points.
    static void drawGauge(QPainter& painter, int right, int offset, int value);
    // The colour of a gauge's arc and number.
    static QColor gaugeColor(int value);

signals:
    void showRealAlarmInfo(bool bshow);

public slots:
    void onAlarmClicked();
    void onAlarmInfo();
    void slot_updateAlarmInfo(bool show);

private slots:
    void updateCpuAndMemory();
    void onReadyRead();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
#ifdef Q_OS_WIN
    void startTypeperf();
#else
    void sampleProcStat();
#endif
    void takeCpuSample(int cpu);

    QTimer* m_pTimer = nullptr;
    QProcess* m_pProcess = nullptr; // the typeperf child on Windows; null elsewhere
    int m_nCpu = 50;
    double m_dMemory = 50.0;
    QPushButton* m_pAlarmBtn = nullptr;
    bool m_bNewAlarm = false;
    bool m_bAlarmDlgShown = false;
    std::optional<CpuTimes> m_lastCpuTimes; // previous /proc/stat reading (not Windows)
};
