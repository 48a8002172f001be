#pragma once

#include "HomePageMenuBtn.h"
#include "JwEventHelper.h"
#include "KvPage.h"
#include "KvTypes.h"
#include "MainWindowBase.h"
#include "common/KvMainFrameGlobal.h"

#include <QSize>

class BottomBarUI;
class ConnectionBar;
class HomePageUI;
class RealAlarmInfoDlg;
class MainShortcuts;
class TitleBarUI;
namespace SessionRestore {
struct Page;
struct State;
} // namespace SessionRestore

// The client's main window: title bar, home page and bottom bar stacked in a frameless
// window. It is the hub of the client's notification records, hands the client SDK's
// event records back, owns quit, switch user and the screen lock, places the real-time
// alarm panel above the bottom bar, shows the service tip box and turns dragged-out tabs
// into detached windows.
//
// The host creates it, calls init() while the loading window is shown, then
// initFinish(); the window shows itself 100 ms later. The event loop ends with
// kRestartExitCode when the user switches users, and the host then starts again at the
// login.
class KVMAINFRAME_EXPORT KvMainFrameUI : public MainWindowBase
{
    Q_OBJECT
public:
    // Exit code of the event loop that asks the host to go back to the login.
    static constexpr int kRestartExitCode = 773;
    // At most this many live view pages live in detached windows at a time.
    static constexpr int kMaxDetachedLiveViews = 4;
    // Height of the real-time alarm panel.
    static constexpr int kAlarmPanelHeight = 254;

    explicit KvMainFrameUI(QWidget* parent = nullptr);
    ~KvMainFrameUI() override;

    // Handles a record as the notification callback does; a null record is ignored.
    void transmitNotify(const KV::_NOTIFY_PARAM* p);

    // The window's size for a primary screen of the given size: 1600 x 900 scaled from
    // 1920 x 1080 in each direction, never larger than the screen.
    static QSize windowSizeForScreen(const QSize& screen);

    KV::ModeType mode() const { return m_mode; }
    TitleBarUI* titleBar() const { return m_pTitleBar; }
    HomePageUI* homePage() const { return m_pHomePage; }
    BottomBarUI* bottomBar() const { return m_pBottomBar; }
    // The band under the title bar that shows a lost link to the local service.
    ConnectionBar* connectionBar() const { return m_pConnectionBar; }
    // The keyboard shortcuts of the window (closing and moving between tabs, full
    // screen, the lock, the device filter).
    MainShortcuts* shortcuts() const { return m_pShortcuts; }
    RealAlarmInfoDlg* realAlarmInfoDlg() const { return m_pRealAlarmInfoDlg; }
    bool isTipShowing() const { return m_bTipShowing; }
    bool isRealAlarmHidden() const { return m_bRealAlarmHidden; }

    // The user's screen between two logins (SessionRestore.h): the open tabs, the
    // detached windows and the play pages' grids. Saved at quit and at switch user, brought
    // back once the window shows after the login, unless the user turned it off.
    SessionRestore::State sessionState() const;
    void saveSession();
    void restoreSession();
    // The logged-in user's file in the data folder.
    static QString sessionFilePath();

signals:
    // Emitted by the host, from any thread, to have a problem of the local service shown.
    void onTipMessageBoxSignals(const QString& tip);

public slots:
    void init();
    void initFinish();
    void lockUI();
    void unLogin();
    void onEventReceived(JW_EVENT_INFO* eventInfo, int eventNum, int channelIndex);
    void onTipMessageBox(const QString& tip);
    void initRealAlarmInfoDlg();
    void showRealAlarmInfo(bool bshow);
    void updateRealAlarmInfo();
    void onPageTabIndependentRequested(KvPage* page, HomePageMenuBtn* btn);

protected:
    void setMode(KV::ModeType mode);
    // Kept for callers of the element interface; the window takes records through its hub.
    void setNotify(const KV::_NOTIFY_PARAM*);

    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void initUI();
    void initParam();

    static int notifyCallBack(const KV::_NOTIFY_PARAM* p, void* user);
    static int eventCallBack(JW_EVENT_INFO* eventInfo, int eventNum, int channelIndex, void* user);

    void handleNotify(const KV::_NOTIFY_PARAM* p);
    void dispatchToPages(const KV::_NOTIFY_PARAM* p);
    void showBands();
    void placeRealAlarmInfoDlg();
    void runLocalRecordDiskCheck();
    void deleteDetachedWindows();
    // Opens the page as its home entry does, then sets a play page's grid; null when the
    // page did not open.
    KvPage* openSessionPage(const SessionRestore::Page& saved);

    JwEventHelper m_eventMarshal;
    TitleBarUI* m_pTitleBar = nullptr;
    HomePageUI* m_pHomePage = nullptr;
    BottomBarUI* m_pBottomBar = nullptr;
    ConnectionBar* m_pConnectionBar = nullptr;
    bool m_bTipShowing = false;
    KV::ModeType m_mode = KV::MODE_NORMAL;
    RealAlarmInfoDlg* m_pRealAlarmInfoDlg = nullptr;
    bool m_bRealAlarmHidden = false;
    MainShortcuts* m_pShortcuts = nullptr;
};
