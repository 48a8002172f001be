#pragma once

#include "IPfRequest.h"
#include "KvTypes.h"
#include "MainWindowBase.h"
#include "homepage/HomePageEntries.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <string>

class HomePageBasicBtn;
class HomePageFunctionBtn;
class HomePageMenuBtn;
class HomePageUILayout;
class HomeStatusStrip;
class KvPage;
class KvWebPage;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class TabBtnWidget;
class VideoFileDlg;
struct SdkCallbackGuard;
namespace HomePageRules {
struct DevConfigRequest;
struct HostRequest;
} // namespace HomePageRules

// The central area of the main window: the tab strip of the open pages above a stack of
// pages whose first page is the home page with its entries. An entry opens its function
// as a page of the stack, or brings the open one forward; every entry is guarded by a
// user right. Most functions are pages of the local service, hosted as KvWebPage tabs.
// The class also receives the client SDK's callbacks, answers the web pages' messages
// and shows download results. It is split by concern over several source files:
// construction (HomePageUI.cpp), navigation (HomePageNavigation.cpp), web page hosting
// (HomePageWebHosting.cpp), SDK callbacks, routing and the question about a channel
// that plays (HomePageRouting.cpp), page actions (HomePageActions.cpp), downloads and
// tips (HomePageDownloads.cpp).
class HomePageUI : public MainWindowBase
{
    Q_OBJECT
public:
    explicit HomePageUI(QWidget* parent);
    ~HomePageUI() override;

    // Routes a notification record to the open pages of the stack by its kind.
    void dispatchNotify(const KV::_NOTIFY_PARAM* record);
    void setTabBarVisible(bool visible);
    // Takes the page out of the stack and its tab out of the strip; nothing is deleted.
    void detachPage(KvPage* page, HomePageMenuBtn* tab);
    bool isAlarmInfoTabCurrent() const;
    // The first page of the stack with that page type; null when there is none.
    KvPage* findPage(int pageType) const;
    // Creates the web page into slot when it holds null, adds page and tab, shows them.
    void openWebPage(KvWebPage*& slot, HomePageMenuBtn* tab, const QByteArray& servicePath, int pageType);
    // Host commands ("cmd") posted by the bridge.
    void FuncInfoCenterNotifyCallback(QString& message);

    TabBtnWidget* tabBar() const { return m_pTabBar; }
    QStackedWidget* pageStack() const { return m_pPageStack; }
    // The tab of a function by object name; pageType tells the two "AlarmMenuBtn" tabs
    // apart (5 alarm configuration, 12 alarm information). Null when there is none.
    HomePageMenuBtn* tabButton(const QString& objectName, int pageType = -1) const;
    // The home entry (large or small) of a function by object name; null when none.
    QPushButton* entryButton(const QString& objectName) const;
    // The file management dialog opened by a page; null when none is open.
    VideoFileDlg* videoFileDialog() const { return m_pVideoFileDlg; }
    // The band of live figures and newest events under the home page's panels.
    HomeStatusStrip* statusStrip() const { return m_pStatusStrip; }
    // Dims every entry and tab whose right the user lacks, with the tool tip "No
    // permission" (a click still only shows the notice); the others look as usual.
    void updateEntryRights();

signals:
    void sig_updateAllDeviceStatus();
    void sig_showWebConfigPage(const QString& ip, int port, const QString& usrName, const QString& psw,
                               int devType, const QString& language, const QString& strDeviceName,
                               const QString& strCountry);
    void sig_showWebPage(const QString& sn, const QJsonObject& jsonObject);
    void sig_jumpPage();
    void sig_showTip(const QString& text, const QString& title, bool openUrl);
    void sig_alarmInfo();
    // A page's download request and the sn its answer goes under.
    void sig_RecordDownload(const QJsonObject& dataObject, const QString& sn);
    void sig_updateDeviceStatus(const QString& devId);
    void sig_updateSystemData();
    void sig_localrecord_diskfull();
    void sig_independentFrame(KvPage* page, HomePageMenuBtn* btn);

public slots:
    void jumpMainPage();
    void jumpPage();
    void closeMenuBtn();
    void loadWebView();
    void callWebView();
    bool checkUserRights(QPushButton* btn);
    void updateAllDeviceStatus();
    void showWebConfigPage(const QString& ip, int port, const QString& usrName, const QString& psw,
                           int devType, const QString& language, const QString& deviceName,
                           const QString& strCountry);
    void showWebPage(const QString& sn, const QJsonObject& jsonObject);
    void showTip(const QString& text, const QString& title, bool openUrl);
    void slots_downLoadTip(const QString& path);
    // Creates the export task, answers the page under sn (a result code) and shows a
    // corner notice naming the channel and the reason when it is refused.
    void RecordDownload(const QJsonObject& dataObject, const QString& sn);
    // A download task has failed: a corner notice names its channel and the reason.
    void slots_downLoadFailed(int row, const QString& error);
    void onClickedALarmInfoPage();
    void updateDeviceStatus(const QString& devId);
    void slots_p2pDownLoad(char* channelGuid, int row);
    void FuncWebNotifyCallback(QString& msg, QString& sn);
    void slots_itemDragouted();

protected:
    // The tool tips of entries without the right follow the language too.
    void changeEvent(QEvent* event) override;

private:
    // Construction (HomePageUI.cpp).
    void buildHomePage();
    // The panels of large and small entries; their places come from HomePageUILayout.
    QWidget* buildFunctionPanel();
    QWidget* buildBasicSettingsPanel();
    // A panel of entries: a styled widget (sheet filled with the theme colour).
    QWidget* makePanel(const QString& objectName, const QString& sheet);
    QLabel* makeCaption(const QString& caption, const QString& objectName);
    void connectEntries();
    void makeTimers();
    void connectSignals();
    // The cookie window goes with the home page that primed it last.
    void releaseCookieWindow();

    // Navigation (HomePageNavigation.cpp).
    // The function whose tab or entry btn is; null for any other button.
    const HomePageEntry* entryOfButton(const QPushButton* btn) const;
    // The function whose tab is tab; null for any other button.
    const HomePageEntry* entryOfTab(const HomePageMenuBtn* tab) const;
    HomePageMenuBtn* tabOf(HomePageFunction function) const;
    QPushButton* entryOf(HomePageFunction function) const;
    // The page of a closing or dragged tab, if the stack has it.
    KvPage* pageOfTab(const HomePageMenuBtn* tab) const;
    bool isAllowed(const HomePageEntry& entry) const;
    void showNoPermission();
    // Opens (or brings forward) the live view or the remote playback page.
    void showPlayPage(HomePageFunction function);
    // Opens (or brings forward) the web page of a function.
    void showWebEntry(const HomePageEntry& entry);
    void showPage(KvPage* page, HomePageMenuBtn* tab);
    // A play page of the stack asks for a display mode (0 normal, 3 full-screen page).
    void requestPageMode(KvPage* page, int mode);

    // Web page hosting (HomePageWebHosting.cpp).
    void openVideoFileDialog(const QString& sn, const QString& url);
    void onVideoFileDialogClosed(const QString& sn);
    void openSettingFromPage();

    // Page actions (HomePageActions.cpp).
    void answerUserToken(const QString& sn);
    // The configuration window opens 200 ms later, after the page's call has returned.
    void openDevConfigLater(const QJsonObject& message, const HomePageRules::DevConfigRequest& device);
    void openSystemBrowser(const QString& url);

    // Downloads and tips (HomePageDownloads.cpp).
    void showDiskFull();
    void showDownloadFailure(const QString& channel, const QString& reason);
    // Host command "afterSnapshot".
    void onSnapshotCommand(const HomePageRules::HostRequest& snapshot);

    // The question about a channel that plays (HomePageRouting.cpp), asked wherever it
    // plays. The pages of pageType in the stack and in the detached windows:
    QList<KvPage*> pagesOfType(int pageType) const;
    // The window the question goes over: the one whose page shows the channel.
    QWidget* questionParent(int pageType, const QString& guid);
    // Asks before a download takes a channel that the pages of pageType show; true when
    // the user refused (the task is then paused). On Yes every such page gets a record of
    // the given type for the channel.
    bool confirmStopPlaying(bool playing, const QString& question, int type, int pageType,
                            const QString& guid, int row);

    // SDK callbacks (HomePageRouting.cpp). They run on the SDK's threads.
    void registerSdkCallbacks();
    // Waits for a callback that is running and keeps every later one away.
    void releaseSdkCallbacks();
    void DevStatusCallback(PfDevStatusMap& status);
    void ChannelNameCallback(const std::string& channelId, int channelNo, const std::string& name,
                             void* user);
    void ServerResponseCallback(__tagPfCommand* response);
    void DataCacheCallback(const std::string& key, const std::string& value);
    // Rows of the key table that need more than a signal.
    void onDeviceTreeNotify(const std::string& key, const std::string& value);
    void onUserStatusNotify(const std::string& key, const std::string& value);

    TabBtnWidget* m_pTabBar = nullptr;
    QStackedWidget* m_pPageStack = nullptr;
    KvPage* m_pHomePage = nullptr;
    QPushButton* m_pHomeBtn = nullptr;
    // The thirteen tabs, indexed by HomePageFunction (live view ... system log).
    std::array<HomePageMenuBtn*, kHomePageFunctionCount> m_tabBtns{};
    // The nine large entries, live view to TV wall, indexed by HomePageFunction.
    std::array<HomePageFunctionBtn*, kHomePageLargeEntryCount> m_functionBtns{};
    // The four small entries, user management to system log, indexed by HomePageFunction
    // minus the large ones.
    std::array<HomePageBasicBtn*, kHomePageSmallEntryCount> m_basicBtns{};
    // Places captions, panels, entries and the status strip for the home page's size.
    HomePageUILayout* m_pHomeLayout = nullptr;
    HomeStatusStrip* m_pStatusStrip = nullptr;
    VideoFileDlg* m_pVideoFileDlg = nullptr;
    QTimer* m_pDevRefreshTimer = nullptr;
    QTimer* m_pSystemDataTimer = nullptr;
    // What the SDK's callbacks reach this object through (HomePageRouting.cpp).
    std::shared_ptr<SdkCallbackGuard> m_pCallbackGuard;
};
