#pragma once

#include "HomePageEntries.h"
#include "KvTypes.h"
#include "MainWindowBase.h"

#include <array>

class HomePageBasicBtn;
class HomePageFunctionBtn;
class HomePageMenuBtn;
class KvPage;
class QHBoxLayout;
class QPushButton;
class QStackedWidget;
class TabBtnWidget;

// The central area of the main window: the tab strip of the open pages above a stack of
// pages whose first page is the home page with its entries. An entry opens its function
// as a page of the stack, or brings the open one forward; every entry is guarded by a
// user right. The class is split by concern over several source files.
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

    TabBtnWidget* tabBar() const { return m_pTabBar; }
    QStackedWidget* pageStack() const { return m_pPageStack; }
    // The tab of a function by object name; pageType tells the two "AlarmMenuBtn" tabs
    // apart (5 alarm configuration, 12 alarm information). Null when there is none.
    HomePageMenuBtn* tabButton(const QString& objectName, int pageType = -1) const;
    // The home entry (large or small) of a function by object name; null when none.
    QPushButton* entryButton(const QString& objectName) const;

signals:
    void sig_jumpPage();
    void sig_alarmInfo();
    void sig_updateDeviceStatus(const QString& devId);
    void sig_independentFrame(KvPage* page, HomePageMenuBtn* btn);

public slots:
    void jumpMainPage();
    void jumpPage();
    void closeMenuBtn();
    void loadWebView();
    void callWebView();
    bool checkUserRights(QPushButton* btn);
    void onClickedALarmInfoPage();
    void updateDeviceStatus(const QString& devId);
    void slots_itemDragouted();

private:
    void buildHomePage();
    QLayout* buildFunctionColumn();
    QLayout* buildBasicSettingsColumn();
    // A panel of entries: a styled widget of fixed size (sheet filled with the theme colour).
    QWidget* makePanel(const QString& objectName, const QString& sheet, const QSize& size);
    // A column of the home page: its caption above the panel, centred vertically.
    QLayout* makeColumn(const QString& caption, const QString& captionObjectName, QWidget* panel);
    void connectEntries();

    // The function whose tab or entry btn is; null for any other button.
    const HomePageEntry* entryOfButton(const QPushButton* btn) const;
    // The function whose tab is tab; null for any other button.
    const HomePageEntry* entryOfTab(const HomePageMenuBtn* tab) const;
    HomePageMenuBtn* tabOf(HomePageFunction function) const;
    QPushButton* entryOf(HomePageFunction function) const;
    // The page of a closing or dragged tab, if the stack has it.
    KvPage* pageOfTab(const HomePageMenuBtn* tab) const;
    void showNoPermission();
    // Opens (or brings forward) the live view or the remote playback page.
    void showPlayPage(HomePageFunction function);
    void showPage(KvPage* page, HomePageMenuBtn* tab);

    TabBtnWidget* m_pTabBar = nullptr;
    QStackedWidget* m_pPageStack = nullptr;
    KvPage* m_pHomePage = nullptr;
    QPushButton* m_pHomeBtn = nullptr;
    // Indexed by HomePageFunction.
    std::array<HomePageMenuBtn*, kHomePageFunctionCount> m_tabBtns{};
    // Live view to TV wall, indexed by HomePageFunction.
    std::array<HomePageFunctionBtn*, kHomePageLargeEntryCount> m_functionBtns{};
    // User management to system log, indexed by HomePageFunction minus the large ones.
    std::array<HomePageBasicBtn*, kHomePageSmallEntryCount> m_basicBtns{};
    QHBoxLayout* m_pHomeLayout = nullptr;
};
