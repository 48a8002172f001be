#pragma once

#include "common/KvMainFrameGlobal.h"

#include <QDialog>
#include <QString>

#include <functional>

class CustomProgressBar;
class QLabel;
class QTimer;

// The start-up progress window. Two modes, chosen by the constructor's flag:
//
// - main window mode (true): showLoadingUI() shows it without blocking while the main
//   window is built. The bar creeps forward by one point every 100 ms and jumps to the
//   percentages of the loading manager (LoadingMgr::progressChanged); at 100 % the window
//   hides itself.
// - service wait mode (false): showLoadingUI() runs it modally while the local service
//   starts. The bar creeps forward by one point every 300 ms and every 3000 ms the
//   window asks whether the service runs (LibWebCommMgr::getServerStatus). It closes
//   itself when the service runs (at 100 %), or after 60 checks without it; then the
//   caller asks the service itself whether it came up.
//
// In the service wait a check given by setServiceEndedCheck() is asked at every tick:
// when it says that the started service process ended, the run ends at once (Rejected)
// and serviceEnded() is true, instead of creeping on towards the 60 checks.
//
// Creeping alone never completes the bar: it stops at 99 %. Each run (one
// showLoadingUI()) emits start() once, when the bar first moves, and end() once, when
// it is done; a value that arrives outside a run is ignored. The bar never moves back
// within a run; a new run starts again from 0 %.
class KVMAINFRAME_EXPORT LoadingDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kMainFrameTickMs = 100;
    static constexpr int kServiceTickMs = 300;
    static constexpr int kStatusCheckMs = 3000;
    static constexpr int kMaxStatusChecks = 60;

    explicit LoadingDlg(bool bMainFrameMode = true, QWidget* parent = nullptr);
    ~LoadingDlg() override;

    void showLoadingUI();

    // The intervals that the next showLoadingUI() of every dialog uses, so that tests
    // need not wait through the real ones. A value of 0 or less restores its default.
    static void setTimerIntervals(int mainFrameTickMs, int serviceTickMs, int statusCheckMs);

    // Asked at every tick of the service wait: true once the service process has ended.
    void setServiceEndedCheck(std::function<bool()> ended) { m_serviceEnded = std::move(ended); }
    // Whether the last run ended because the service process ended.
    bool serviceEnded() const { return m_bServiceEnded; }

    // While a run is going, the window ends by itself only: Escape and closing are refused.
    void reject() override;

signals:
    void start();
    void end();

public slots:
    void setProgress(int progress);

private slots:
    void updateProgressBar();
    void getServerStatus();

private:
    void buildWidgets();
    void showProgress();
    bool isRunning() const;
    void beginMoving();
    void finishRun();

    CustomProgressBar* m_pProgressBar = nullptr;
    QTimer* m_pProgressTimer = nullptr;
    QTimer* m_pStatusTimer = nullptr;
    int m_nStatusChecks = 0;
    int m_nProgress = 0;
    QLabel* m_pTextLabel = nullptr;
    bool m_bMainFrameMode = true;
    QString m_strText;
    std::function<bool()> m_serviceEnded;
    bool m_bServiceEnded = false;
};
