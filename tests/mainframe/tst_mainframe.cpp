/*
 * Tests the main window against a running service: its size and start-up, full-screen modes,
 * detached page windows, quitting, switching users, the alarm panel, translated texts, shortcuts
 * and accessibility. Tests start logged in as the administrator, and those about lacking rights
 * log in again as the operator. Most build their window with makeWindow() and read results from
 * its widgets, the corner notices, the notifications a RecordingPage has noted or the service's
 * log. Modal boxes block the call that opens them, so the code that answers them is armed
 * beforehand. Detached windows, notices and the session belong to the whole process, so cleanup()
 * ends them after each test.
 */
#include "CornerNotices.h"
#include "CustomMenu.h"
#include "HomePageMenuBtn.h"
#include "IPfClientSdk.h"
#include "JwEventHelper.h"
#include "KvLogic.h"
#include "KvMessageBox.h"
#include "KvPage.h"
#include "KvTestMain.h"
#include "LanguageMgr.h"
#include "LibWebCommMgr.h"
#include "LoadingMgr.h"
#include "ModalAnswerer.h"
#include "ParamsMgr.h"
#include "PlayPageBase.h"
#include "ScopedTranslation.h"
#include "ServiceFixture.h"
#include "TabBtnWidget.h"
#include "TestFeedTile.h"
#include "dialogs/RealAlarmInfoDlg.h"
#include "homepage/HomePageUI.h"
#include "homepage/KvWebPage.h"
#include "mainframe/BottomBarUI.h"
#include "mainframe/IndependentPageFrame.h"
#include "mainframe/KvMainFrameUI.h"
#include "mainframe/LockDlg.h"
#include "mainframe/Shortcuts.h"
#include "mainframe/TitleBarUI.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <memory>
#include <thread>

namespace {

const QString kAdmin = QStringLiteral("admin");
const QString kAdminPassword = QStringLiteral("Admin@123");
const QString kOperator = QStringLiteral("operator");
const QString kOperatorPassword = QStringLiteral("Oper@1234");

// A page that records the notification records it is given.
class RecordingPage : public KvPage
{
public:
    explicit RecordingPage(KV::PageType type, QWidget* parent = nullptr) : KvPage(parent)
    {
        setPageType(type);
    }
    // Copies the mode value at once, because the payload may be a local variable of the sender.
    // Each record adds to types, but modes grows only for a mode record that has a payload. The
    // base class still gets the record afterwards.
    void setNotify(const KV::_NOTIFY_PARAM* record) override
    {
        types << record->type;
        if (record->type == KV::NOTIFY_MODE_CHANGE && record->data)
            modes << *static_cast<const int32_t*>(record->data);
        KvPage::setNotify(record);
    }
    void unInit(void* data) override
    {
        ++unInitCalls;
        KvPage::unInit(data);
    }
    QList<int> types;
    QList<int> modes;
    int unInitCalls = 0;
};

// Counts the log entries whose type and description both mark a client exit. The log lives as long
// as the service and keeps entries from earlier rows, so callers compare a count taken before with
// one taken after.
int exitEntries(ServiceFixture& service, const QString& token)
{
    int count = 0;
    const QJsonArray logs =
        service.get(QStringLiteral("/api/systemlog"), token).value(QStringLiteral("logs")).toArray();
    for (const auto& entry : logs) {
        const QJsonObject log = entry.toObject();
        if (log.value(QStringLiteral("type")).toInt() == JW_SYSTEMLOG_OPERATION &&
            log.value(QStringLiteral("description")).toInt() == JW_LOG_EXIT_CLIENT)
            ++count;
    }
    return count;
}

} // namespace

class TestMainFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowSize_data();
    void windowSize();
    void initBuildsTheWindowInStages();
    void escapeInBothModes();
    void modeRecordWithOtherValue();
    void nullRecordIsIgnored();
    void detachLimitAndRelease();
    void playPageRaisesFullScreenPageMode_data();
    void playPageRaisesFullScreenPageMode();
    void draggedTabsDetachAndOnlyLiveViewsCount();
    void quitDeletesDetachedWindows_data();
    void quitDeletesDetachedWindows();
    void quitNeedsRightOne();
    void detachedWindowsEndWithTheirMainWindow();
    void twoTipsShowOneBox();
    void switchUser_data();
    void switchUser();
    void diskCheckAfterInitFinish_data();
    void diskCheckAfterInitFinish();
    void alarmPanelFollowsTheWindow();
    void alarmPanelNeedsRightEight();
    void alarmPanelStepsAsideForTheAlarmTab();
    void sdkEventsAreHandedBackOnTheSdkThread();
    void failureTextsAreTranslated_data();
    void failureTextsAreTranslated();
    void boxesShowTheTranslatedTexts();
    void tabShortcuts_data();
    void tabShortcuts();
    void fullScreenShortcutKeepsTheEscapeRule();
    void lockShortcut();
    void findShortcutFocusesTheDeviceFilter();
    void shortcutsAreListedInTheMenuAndTheHelp();
    void iconButtonsHaveAccessibleNames();
    void tabReachesTheControlsInOrder();

private:
    bool loginAs(const QString& user, const QString& password);
    std::unique_ptr<KvMainFrameUI> makeWindow(bool show = true);
    RecordingPage* addPage(KvMainFrameUI& window, KV::PageType type, HomePageMenuBtn** tab);

    std::unique_ptr<ServiceFixture> m_service;
};

// The service and both accounts are made once for the whole run; init() then only has to log in.
// The operator's list of rights is what the tests about refused actions rest on.
void TestMainFrame::initTestCase()
{
    m_service = std::make_unique<ServiceFixture>();
    QVERIFY(m_service->isRunning());
    QVERIFY(m_service->createSuperUser(kAdmin, kAdminPassword));
    // Everything but quit (1) and alarm information (8).
    QVERIFY(m_service->createUser(kOperator, kOperatorPassword, 2, {2, 3, 4, 5, 6, 7, 9, 10, 11}));
}

// Runs before each test function and each data row. A test that needs the operator calls loginAs()
// again, which replaces this session.
void TestMainFrame::init()
{
    QVERIFY(loginAs(kAdmin, kAdminPassword));
}

// Loops over a copy, because deleting a frame takes it out of s_vIndependentPage and would upset a
// loop over the list itself. The main window is gone by now, since the tests hold it in a local
// pointer; this catches frames left when a check failed early or no window was there to end them.
void TestMainFrame::cleanup()
{
    for (IndependentPageFrame* window :
         std::vector<IndependentPageFrame*>(IndependentPageFrame::s_vIndependentPage))
        delete window;
    CornerNotices::closeAll();
    kvLibWebCommMgr()->logout();
}

// Ends the current session first, so it can be called in the middle of a test to change the user.
// The service's message is dropped; callers see only whether the login succeeded.
bool TestMainFrame::loginAs(const QString& user, const QString& password)
{
    kvLibWebCommMgr()->logout();
    QString message;
    return kvLibWebCommMgr()->userLogin(user, password, message) == LibWebCommMgr::LOGIN_SUCCESS;
}

// init() has to run before the window is shown. Passing false leaves it hidden, for tests that
// watch the start-up or let initFinish() show it. Slow exposure gives only a warning, because
// QVERIFY returns without a value and cannot be used in a function that has to return one.
std::unique_ptr<KvMainFrameUI> TestMainFrame::makeWindow(bool show)
{
    auto window = std::make_unique<KvMainFrameUI>();
    window->init();
    if (show) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get(), 5000))
            qWarning("main window was not exposed");
    }
    return window;
}

// Puts a recording page and its tab into the home page directly, without going through an entry
// button. The page stack takes ownership of the page. It is not made current here, so a test that
// wants it to receive the window's records has to call setCurrentWidget(). The tab is handed out
// only if the caller passes a place for it.
RecordingPage* TestMainFrame::addPage(KvMainFrameUI& window, KV::PageType type, HomePageMenuBtn** tab)
{
    HomePageUI* home = window.homePage();
    auto* page = new RecordingPage(type);
    home->pageStack()->addWidget(page);
    auto* btn = new HomePageMenuBtn(QStringLiteral("Page %1").arg(type), QStringLiteral("liveMenuBtn"), home);
    home->tabBar()->insertTabBtn(btn);
    if (tab)
        *tab = btn;
    return page;
}

void TestMainFrame::windowSize_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("1920x1080") << QSize(1920, 1080) << QSize(1600, 900);
    QTest::newRow("2560x1440") << QSize(2560, 1440) << QSize(2133, 1200);
    QTest::newRow("1366x768") << QSize(1366, 768) << QSize(1138, 640);
    // The expected sizes are five sixths of the screen with the fraction dropped. Here 1280 / 1.2
    // is 1066.67 and becomes 1066, which tells cutting off from rounding; 1024 / 1.2 is 853.33 and
    // becomes 853.
    QTest::newRow("1280x1024") << QSize(1280, 1024) << QSize(1066, 853);
    QTest::newRow("3840x2160") << QSize(3840, 2160) << QSize(3200, 1800);
}

void TestMainFrame::windowSize()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, expected);
    const QSize size = KvMainFrameUI::windowSizeForScreen(screen);
    QCOMPARE(size, expected);
    // Holds for each row apart from the exact numbers: the window must fit the screen it was
    // computed for.
    QVERIFY(size.width() <= screen.width() && size.height() <= screen.height());
}

void TestMainFrame::initBuildsTheWindowInStages()
{
    // The spy has to exist before the window is built, or progress raised early in its
    // construction would be lost.
    QSignalSpy progress(LoadingMgr::instance(), &LoadingMgr::progressChanged);
    auto window = makeWindow(false);

    QList<int> seen;
    for (const QList<QVariant>& args : progress)
        seen << args.at(0).toInt();
    // The percentages come from LoadingMgr itself, so the test fixes which stages are reported and
    // in what order, not their share of the bar. Stages 1 and 2 are not expected from the window.
    // The lists are compared whole, so a repeated or additional report fails too.
    QList<int> expected;
    for (int stage : {0, 3, 4, 5, 6, 7})
        expected << LoadingMgr::percentForStage(stage);
    QCOMPARE(seen, expected);

    QCOMPARE(window->objectName(), QStringLiteral("mainFrameUI"));
    // The whole flag word is compared, so one window flag gained or lost fails the test.
    QCOMPARE(int(window->windowFlags()), 0xE801);
    QCOMPARE(window->size(), KvMainFrameUI::windowSizeForScreen(QGuiApplication::primaryScreen()->size()));
    QVERIFY(!window->styleSheet().isEmpty());

    // Three bands, top to bottom.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get(), 5000));
    QCOMPARE(window->titleBar()->height(), 40);
    QCOMPARE(window->bottomBar()->height(), 40);
    QCOMPARE(window->titleBar()->y(), 0);
    QCOMPARE(window->homePage()->y(), 40);
    // QRect::bottom() is the last row inside the rectangle, hence the minus one: in a window 900
    // high the bar has to end at row 899.
    QCOMPARE(window->bottomBar()->geometry().bottom(), window->height() - 1);

    // initFinish shows the window later and creates the hidden alarm panel.
    auto later = makeWindow(false);
    later->initFinish();
    // initFinish() returns before the window is up, so the test first sees it hidden and then lets
    // the event loop run until it appears.
    QVERIFY(!later->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(later->isVisible(), 3000);
    QVERIFY(later->realAlarmInfoDlg());
    QVERIFY(later->realAlarmInfoDlg()->isHidden());
}

void TestMainFrame::escapeInBothModes()
{
    auto window = makeWindow();
    RecordingPage* current = addPage(*window, KV::PAGE_DEVICE_MANAGE, nullptr);
    window->homePage()->pageStack()->setCurrentWidget(current);
    RecordingPage* detached = new RecordingPage(KV::PAGE_REMOTE_PLAYBACK);
    // The frame is not kept in a variable: it enters itself in s_vIndependentPage and ends with
    // the main window. Both pages stay readable below, because the window is destroyed only when
    // the test returns.
    new IndependentPageFrame(detached, nullptr, nullptr);

    // Normal mode: Escape does nothing.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QVERIFY(current->types.isEmpty());
    QVERIFY(detached->types.isEmpty());
    QVERIFY(window->titleBar()->isVisible());

    int32_t fullScreenPage = KV::MODE_FULL_SCREEN_PAGE;
    KV::_NOTIFY_PARAM record{KV::NOTIFY_MODE_CHANGE, &fullScreenPage};
    // One call does two things: the window applies the mode to itself, and it passes the record to
    // the current page and to the page in the detached window. The record points at a local
    // variable, which therefore has to outlive the call.
    window->transmitNotify(&record);
    QCOMPARE(window->mode(), KV::MODE_FULL_SCREEN_PAGE);
    QVERIFY(window->isFullScreen());
    QVERIFY(!window->titleBar()->isVisible());
    QVERIFY(!window->bottomBar()->isVisible());
    QVERIFY(!window->homePage()->tabBar()->isVisible());

    // Leaving the mode has to undo each part of it: the stored mode, the window state and the
    // three bars hidden above.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QCOMPARE(window->mode(), KV::MODE_NORMAL);
    QVERIFY(!window->isFullScreen());
    QVERIFY(window->titleBar()->isVisible());
    QVERIFY(window->bottomBar()->isVisible());
    QVERIFY(window->homePage()->tabBar()->isVisible());
    // The pages got the switch to 3, then the switch back to 0.
    QCOMPARE(current->modes, (QList<int>{3, 0}));
    QCOMPARE(detached->modes, (QList<int>{3, 0}));
}

// A value other than 0 and 3 is stored as the mode and passed on to both pages, but the window's
// size, state and bars stay as they are. The pages may therefore see modes that the window itself
// does nothing about.
void TestMainFrame::modeRecordWithOtherValue()
{
    auto window = makeWindow();
    RecordingPage* current = addPage(*window, KV::PAGE_SYSTEM_LOG, nullptr);
    window->homePage()->pageStack()->setCurrentWidget(current);
    RecordingPage* detached = new RecordingPage(KV::PAGE_LIVE_VIEW);
    new IndependentPageFrame(detached, nullptr, nullptr);
    const QSize before = window->size();

    int32_t five = 5;
    KV::_NOTIFY_PARAM record{KV::NOTIFY_MODE_CHANGE, &five};
    window->transmitNotify(&record);
    QCOMPARE(int(window->mode()), 5);
    QVERIFY(!window->isFullScreen());
    // Compared with the size taken before the record, so a resize without a full-screen state
    // would be noticed as well.
    QCOMPARE(window->size(), before);
    QVERIFY(window->titleBar()->isVisible());
    QVERIFY(window->bottomBar()->isVisible());
    QCOMPARE(current->modes, QList<int>{5});
    QCOMPARE(detached->modes, QList<int>{5});

    // Escape acts only in mode 3.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QCOMPARE(int(window->mode()), 5);
}

void TestMainFrame::nullRecordIsIgnored()
{
    auto window = makeWindow();
    RecordingPage* current = addPage(*window, KV::PAGE_EMAP, nullptr);
    window->homePage()->pageStack()->setCurrentWidget(current);
    window->transmitNotify(nullptr);
    QVERIFY(current->types.isEmpty());

    // Through the logic library's hub, a record reaches the current page once.
    KV::_NOTIFY_PARAM refresh{KV::NOTIFY_PAGE_REFRESH, nullptr};
    // 0 means that a window took the record. The same call gives -1 once no main window exists, as
    // detachedWindowsEndWithTheirMainWindow() checks.
    QCOMPARE(IClientUiElement::notify(&refresh), 0);
    QCOMPARE(current->types, QList<int>{KV::NOTIFY_PAGE_REFRESH});
    // A mode record without payload changes no mode but is still passed on.
    KV::_NOTIFY_PARAM emptyMode{KV::NOTIFY_MODE_CHANGE, nullptr};
    window->transmitNotify(&emptyMode);
    QCOMPARE(window->mode(), KV::MODE_NORMAL);
    // Two records in all: the refresh and the mode record without payload. The null pointer sent
    // first added none.
    QCOMPARE(current->types.size(), 2);
}

void TestMainFrame::detachLimitAndRelease()
{
    auto window = makeWindow();
    HomePageUI* home = window->homePage();
    QList<QPointer<IndependentPageFrame>> windows;
    // Each round adds a live view page and detaches it at once. Afterwards the page is out of the
    // stack and its tab out of the strip, both shown by the index -1, and the page sits in another
    // top-level window.
    for (int i = 0; i < KvMainFrameUI::kMaxDetachedLiveViews; ++i) {
        HomePageMenuBtn* tab = nullptr;
        RecordingPage* page = addPage(*window, KV::PAGE_LIVE_VIEW, &tab);
        window->onPageTabIndependentRequested(page, tab);
        QCOMPARE(home->pageStack()->indexOf(page), -1);
        QCOMPARE(home->tabBar()->findTabBtn(tab), -1);
        QVERIFY(page->window() != window.get());
        // A new frame is appended, so the last entry is the one just made. The QPointer turns null
        // when that frame is deleted, which is what the closing step below waits for.
        windows << IndependentPageFrame::s_vIndependentPage.back();
    }
    // The limit is written out as 4 here and in the text of the box, so a change of
    // kMaxDetachedLiveViews has to be carried over to both.
    QCOMPARE(IndependentPageFrame::countOfPageType(KV::PAGE_LIVE_VIEW), 4);

    // A fifth live view stays in the home page, with its tab.
    HomePageMenuBtn* fifthTab = nullptr;
    RecordingPage* fifth = addPage(*window, KV::PAGE_LIVE_VIEW, &fifthTab);
    ModalAnswerer box;
    // Armed before the request, because the refusal box is modal and the request returns only
    // after it has been closed.
    box.pressWhenShown(QStringLiteral("okBtn"));
    window->onPageTabIndependentRequested(fifth, fifthTab);
    QVERIFY2(box.pressed(), qPrintable(box.failure()));
    QVERIFY2(box.shownTexts().contains(QStringLiteral("A maximum of 4 windows can be separated.")),
             qPrintable(box.shownTexts().join(QLatin1Char('|'))));
    // The title every information box has.
    QVERIFY2(box.shownTexts().contains(QStringLiteral("Information")),
             qPrintable(box.shownTexts().join(QLatin1Char('|'))));
    // A refused request must not leave things half done: the page is still in the stack, its tab
    // still in the strip, and no fifth frame was made.
    QVERIFY(home->pageStack()->indexOf(fifth) >= 0);
    QVERIFY(home->tabBar()->findTabBtn(fifthTab) >= 0);
    QCOMPARE(IndependentPageFrame::s_vIndependentPage.size(), size_t(4));

    // Other page types are not limited.
    HomePageMenuBtn* playbackTab = nullptr;
    RecordingPage* playback = addPage(*window, KV::PAGE_REMOTE_PLAYBACK, &playbackTab);
    window->onPageTabIndependentRequested(playback, playbackTab);
    QCOMPARE(home->pageStack()->indexOf(playback), -1);
    QCOMPARE(IndependentPageFrame::s_vIndependentPage.size(), size_t(5));

    // Closing one live view window makes room for another.
    QVERIFY(windows.first()->close());
    // Closing does not have to delete the frame within the call, so the test waits for the pointer
    // to turn null before it counts again.
    QTRY_VERIFY_WITH_TIMEOUT(windows.first().isNull(), 3000);
    QCOMPARE(IndependentPageFrame::countOfPageType(KV::PAGE_LIVE_VIEW), 3);
    // The page refused earlier can now leave. The total of frames went from 5 to 4 with the closed
    // window and is 5 again: four live views and one playback.
    window->onPageTabIndependentRequested(fifth, fifthTab);
    QCOMPARE(home->pageStack()->indexOf(fifth), -1);
    QCOMPARE(IndependentPageFrame::countOfPageType(KV::PAGE_LIVE_VIEW), 4);

    // A request without page or tab changes nothing: the count of frames stays at 5.
    window->onPageTabIndependentRequested(nullptr, nullptr);
    QCOMPARE(IndependentPageFrame::s_vIndependentPage.size(), size_t(5));
}

void TestMainFrame::playPageRaisesFullScreenPageMode_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("pageType");
    QTest::addColumn<bool>("byTile"); // a double click on a tile, else the full-screen button
    QTest::newRow("live view, button") << QStringLiteral("livePlayBtn") << int(KV::PAGE_LIVE_VIEW) << false;
    QTest::newRow("live view, tile") << QStringLiteral("livePlayBtn") << int(KV::PAGE_LIVE_VIEW) << true;
    QTest::newRow("playback, button")
        << QStringLiteral("playbackBtn") << int(KV::PAGE_REMOTE_PLAYBACK) << false;
    QTest::newRow("playback, tile") << QStringLiteral("playbackBtn") << int(KV::PAGE_REMOTE_PLAYBACK) << true;
}

// Opens a real play page through its entry button, so the mode change starts in the page and
// travels up to the window. escapeInBothModes() covers the other way in, a record handed straight
// to the window.
void TestMainFrame::playPageRaisesFullScreenPageMode()
{
    QFETCH(QString, entry);
    QFETCH(int, pageType);
    QFETCH(bool, byTile);
    auto window = makeWindow();
    HomePageUI* home = window->homePage();
    home->entryButton(entry)->click();
    auto* page = qobject_cast<PlayPageBase*>(home->findPage(pageType));
    QVERIFY(page);
    QCOMPARE(home->pageStack()->currentWidget(), page);
    QVERIFY(page->deviceTree()->isVisible());

    if (byTile)
        QTest::mouseDClick(page->tiles().first(), Qt::LeftButton);
    else
        page->fullScreenButton()->click();
    QCOMPARE(window->mode(), KV::MODE_FULL_SCREEN_PAGE);
    QVERIFY(window->isFullScreen());
    QVERIFY(!window->titleBar()->isVisible());
    QVERIFY(!window->bottomBar()->isVisible());
    QVERIFY(!home->tabBar()->isVisible());
    // The page gives up its device tree in this mode but keeps its tiles, so the video has the
    // whole screen.
    QVERIFY(!page->deviceTree()->isVisible());
    QVERIFY(page->tiles().first()->isVisible());

    // Escape, wherever the focus is in the page, returns.
    QTest::keyClick(page->tiles().first(), Qt::Key_Escape);
    QCOMPARE(window->mode(), KV::MODE_NORMAL);
    QVERIFY(!window->isFullScreen());
    QVERIFY(window->titleBar()->isVisible());
    QVERIFY(home->tabBar()->isVisible());
    QVERIFY(page->deviceTree()->isVisible());

    // A double click on a tile in full screen returns as well.
    QTest::mouseDClick(page->tiles().first(), Qt::LeftButton);
    QCOMPARE(window->mode(), KV::MODE_FULL_SCREEN_PAGE);
    QTest::mouseDClick(page->tiles().first(), Qt::LeftButton);
    QCOMPARE(window->mode(), KV::MODE_NORMAL);
    QVERIFY(window->bottomBar()->isVisible());
    QVERIFY(page->deviceTree()->isVisible());
}

void TestMainFrame::draggedTabsDetachAndOnlyLiveViewsCount()
{
    auto window = makeWindow();
    HomePageUI* home = window->homePage();
    // Four live view windows: the limit.
    for (int i = 0; i < KvMainFrameUI::kMaxDetachedLiveViews; ++i) {
        // Detaching takes the live view out of the home page, so the next click on the same entry
        // opens a new one. That is why findPage() has to return null at the end of each round.
        home->entryButton(QStringLiteral("livePlayBtn"))->click();
        // Emitting the tab's signal stands for the user dragging it out of the strip; what follows
        // runs through the window's own connections.
        emit home->tabButton(QStringLiteral("liveMenuBtn"))->dragOuted();
        QCOMPARE(IndependentPageFrame::countOfPageType(KV::PAGE_LIVE_VIEW), i + 1);
        QVERIFY(!home->findPage(KV::PAGE_LIVE_VIEW));
    }
    // The playback tab and web page tabs still detach, as the user drags them.
    const struct
    {
        const char* entry;
        const char* tab;
        KV::PageType type;
    } pages[] = {{"playbackBtn", "playbackMenuBtn", KV::PAGE_REMOTE_PLAYBACK},
                 {"settingBtn", "settingMenuBtn", KV::PAGE_SETTING},
                 {"alarmInfoBtn", "AlarmMenuBtn", KV::PAGE_ALARM_INFORMATION}};
    // Runs with the live view limit already reached, so it also shows that other page types do not
    // count towards it.
    for (const auto& p : pages) {
        home->entryButton(QString::fromLatin1(p.entry))->click();
        KvPage* page = home->findPage(p.type);
        QVERIFY(page);
        HomePageMenuBtn* tab = home->tabButton(QString::fromLatin1(p.tab), p.type);
        emit tab->dragOuted();
        QVERIFY2(!home->findPage(p.type), p.tab);
        QCOMPARE(home->tabBar()->findTabBtn(tab), -1);
        QCOMPARE(IndependentPageFrame::countOfPageType(p.type), 1);
        IndependentPageFrame* detached = IndependentPageFrame::s_vIndependentPage.back();
        QCOMPARE(detached->page(), page);
        // The cast gives both sides the same pointer type, which QCOMPARE needs.
        QCOMPARE(page->window(), static_cast<QWidget*>(detached));
        QVERIFY(detached->isVisible());
    }
    // The last page detached by the loop is the alarm information page, which has to be a web
    // page.
    QVERIFY(qobject_cast<KvWebPage*>(IndependentPageFrame::s_vIndependentPage.back()->page()));
    QCOMPARE(IndependentPageFrame::countOfPageType(KV::PAGE_LIVE_VIEW), KvMainFrameUI::kMaxDetachedLiveViews);

    // A fifth live view is refused and stays in the home page.
    home->entryButton(QStringLiteral("livePlayBtn"))->click();
    ModalAnswerer box;
    box.pressWhenShown(QStringLiteral("okBtn"));
    emit home->tabButton(QStringLiteral("liveMenuBtn"))->dragOuted();
    QVERIFY2(box.pressed(), qPrintable(box.failure()));
    QVERIFY(home->findPage(KV::PAGE_LIVE_VIEW));
    QCOMPARE(IndependentPageFrame::countOfPageType(KV::PAGE_LIVE_VIEW), KvMainFrameUI::kMaxDetachedLiveViews);

    // Opening playback again after its page left gives a new page in the home page.
    home->entryButton(QStringLiteral("playbackBtn"))->click();
    QVERIFY(home->findPage(KV::PAGE_REMOTE_PLAYBACK));
    // Frames are listed in the order they were made: 0 to 3 are the live views, so index 4 is the
    // playback window, the first one detached by the second loop.
    QVERIFY(home->findPage(KV::PAGE_REMOTE_PLAYBACK) != IndependentPageFrame::s_vIndependentPage[4]->page());
}

void TestMainFrame::quitDeletesDetachedWindows_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("quits");
    QTest::newRow("yes") << QStringLiteral("yesBtn") << true;
    QTest::newRow("no") << QStringLiteral("noBtn") << false;
}

// One check body serves both answers: "yes" closes the window, deletes both frames and logs one
// exit, while "no" leaves all of that as it was.
void TestMainFrame::quitDeletesDetachedWindows()
{
    QFETCH(QString, answer);
    QFETCH(bool, quits);
    // Taken before the window closes, so the log is read with the same token before and after.
    const QString token = kvLibWebCommMgr()->getUserToken();
    const int exitsBefore = exitEntries(*m_service, token);

    auto window = makeWindow();
    auto* live = new RecordingPage(KV::PAGE_LIVE_VIEW);
    auto* playback = new RecordingPage(KV::PAGE_REMOTE_PLAYBACK);
    QPointer<IndependentPageFrame> first = new IndependentPageFrame(live, nullptr, nullptr);
    QPointer<IndependentPageFrame> second = new IndependentPageFrame(playback, nullptr, nullptr);

    ModalAnswerer box;
    box.pressWhenShown(answer);
    // close() does not return until the question is answered, so its result can be compared
    // straight away: true if the window accepted the close event.
    const bool closed = window->close();
    QVERIFY2(box.pressed(), qPrintable(box.failure()));
    QVERIFY(box.shownTexts().contains(QStringLiteral("Message")));
    QVERIFY(box.shownTexts().contains(QStringLiteral("Are you sure you want to quit?")));
    QCOMPARE(closed, quits);
    QCOMPARE(window->isVisible(), !quits);
    QCOMPARE(first.isNull(), quits);
    QCOMPARE(second.isNull(), quits);
    QCOMPARE(IndependentPageFrame::s_vIndependentPage.empty(), quits);
    // Quitting adds one entry to the log and staying adds none. Comparing with the earlier count
    // keeps the rows independent of each other.
    QCOMPARE(exitEntries(*m_service, token), exitsBefore + (quits ? 1 : 0));
}

// The operator lacks the right to quit, so there is no question to answer: the close is refused at
// once with a corner notice. Nothing modal may be open at the end, and the detached window has to
// survive both tries.
void TestMainFrame::quitNeedsRightOne()
{
    QVERIFY(loginAs(kOperator, kOperatorPassword));
    auto window = makeWindow();
    auto* page = new RecordingPage(KV::PAGE_LIVE_VIEW);
    QPointer<IndependentPageFrame> detached = new IndependentPageFrame(page, nullptr, nullptr);

    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(CornerNotices::shownTexts().contains(QStringLiteral("No permission")), 2000);
    // Removes the first notice; otherwise the wait after the second try would be met by the old
    // one.
    CornerNotices::closeAll();

    // The title bar's close button asks the same question of the window.
    auto* closeBtn = window->titleBar()->findChild<QPushButton*>(QStringLiteral("closeBtn"));
    QVERIFY(closeBtn);
    closeBtn->click();
    QVERIFY(window->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(CornerNotices::shownTexts().contains(QStringLiteral("No permission")), 2000);
    QVERIFY(!detached.isNull());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void TestMainFrame::detachedWindowsEndWithTheirMainWindow()
{
    // After a switch of user the host deletes the window: the old session's detached
    // pages must not stay open for the next user.
    auto window = makeWindow();
    auto* page = new RecordingPage(KV::PAGE_LIVE_VIEW);
    QPointer<IndependentPageFrame> detached = new IndependentPageFrame(page, nullptr, nullptr);
    // Deletes the window without the question that close() brings, so no answerer is needed.
    window.reset();
    QVERIFY(detached.isNull());
    QVERIFY(IndependentPageFrame::s_vIndependentPage.empty());

    // Records raised after the window went reach nobody.
    KV::_NOTIFY_PARAM refresh{KV::NOTIFY_PAGE_REFRESH, nullptr};
    // -1 shows that the window has withdrawn from the hub: a record sent now must not be passed to
    // a deleted object.
    QCOMPARE(IClientUiElement::notify(&refresh), -1);
}

void TestMainFrame::twoTipsShowOneBox()
{
    auto window = makeWindow();
    int boxesSeen = 0;
    QTimer watcher;
    QObject* lastBox = nullptr;
    // Polls for the active modal widget and counts it when it differs from the last one seen, so a
    // box that stays open for many ticks counts once. The timer also fires inside a box's own
    // event loop, which is where it is needed.
    connect(&watcher, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != lastBox) {
            lastBox = modal;
            ++boxesSeen;
        }
    });
    watcher.start(10);

    // The host may emit from any thread; both tips arrive queued on the GUI thread.
    std::thread sender([&window] {
        emit window->onTipMessageBoxSignals(QStringLiteral("The service stopped"));
        emit window->onTipMessageBoxSignals(QStringLiteral("The service stopped again"));
    });
    // Joining before the event loop runs means that both tips are already queued. The first one
    // opens its box, and the second is delivered while that box is still open, the case in which
    // it has to be dropped.
    sender.join();

    ModalAnswerer answerer;
    answerer.pressWhenShown(QStringLiteral("okBtn"));
    QTRY_VERIFY_WITH_TIMEOUT(answerer.pressed(), 5000);
    // The window has to clear this state once the box is gone, or later tips would be swallowed as
    // well.
    QTRY_VERIFY_WITH_TIMEOUT(!window->isTipShowing(), 2000);
    QVERIFY(QApplication::activeModalWidget() == nullptr);

    // Once the box is closed, a new tip shows again. It comes after the second one, so the
    // box it brings is the next one shown: the second tip brought none.
    ModalAnswerer again;
    again.pressWhenShown(QStringLiteral("okBtn"));
    // Emitted on the GUI thread, so the window handles it within the emit, which returns after the
    // box has been closed. The result can be checked without waiting.
    emit window->onTipMessageBoxSignals(QStringLiteral("Third"));
    QVERIFY(again.pressed());
    QVERIFY2(again.shownTexts().contains(QStringLiteral("Third")),
             qPrintable(again.shownTexts().join(QLatin1Char('|'))));
    // One box for the two tips from the thread and one for the third.
    QCOMPARE(boxesSeen, 2);
}

void TestMainFrame::switchUser_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("flagsAfter");
    // With "no" nothing ends the loop except the test's own timer, which exits with -1, and both
    // stored flags survive. With "yes" unLogin() ends the loop with 773 and clears them.
    QTest::newRow("no") << QStringLiteral("noBtn") << -1 << true;
    QTest::newRow("yes") << QStringLiteral("yesBtn") << 773 << false;
}

void TestMainFrame::switchUser()
{
    QFETCH(QString, answer);
    QFETCH(int, exitCode);
    QFETCH(bool, flagsAfter);
    // Both flags are set first, so that clearing them is visible; the session alone does not say
    // how they stand.
    kvParamsMgr()->setRememberPsw(true);
    kvParamsMgr()->setAutoLogin(true);
    auto window = makeWindow();

    // The application's own loop, as the host runs it: exit() ends it with the code.
    QTimer::singleShot(0, window.get(), &KvMainFrameUI::unLogin);
    // Ends the loop when the user stays. After "yes" the loop has already ended; the timer is tied
    // to the window and goes with it, so it cannot end a loop run by a later test.
    QTimer::singleShot(1500, window.get(), [] { QCoreApplication::exit(-1); });
    ModalAnswerer box;
    box.pressWhenShown(answer);
    const int code = QCoreApplication::exec();
    QVERIFY2(box.pressed(), qPrintable(box.failure()));
    QVERIFY(box.shownTexts().contains(QStringLiteral("Note")));
    QVERIFY(box.shownTexts().contains(QStringLiteral("Do you want to switch users?")));
    QCOMPARE(code, exitCode);
    QCOMPARE(kvParamsMgr()->isRememberPsw(), flagsAfter);
    QCOMPARE(kvParamsMgr()->isAutoLogin(), flagsAfter);
}

void TestMainFrame::diskCheckAfterInitFinish_data()
{
    QTest::addColumn<int>("free");
    QTest::addColumn<bool>("warns");
    // Both rows are measured against a need of 100, set in the test: 10 free is too little and
    // warns, 1000 is enough.
    QTest::newRow("short of space") << 10 << true;
    QTest::newRow("enough space") << 1000 << false;
}

void TestMainFrame::diskCheckAfterInitFinish()
{
    QFETCH(int, free);
    QFETCH(bool, warns);
    const QString token = kvLibWebCommMgr()->getUserToken();
    // Changes the figures at the service before the window exists, since initFinish() triggers the
    // check. Reading the code with -1 as default makes a reply without a code fail instead of
    // passing as 0.
    QCOMPARE(m_service
                 ->post(QStringLiteral("/api/settings"),
                        {{QStringLiteral("recordDiskFree"), free}, {QStringLiteral("recordDiskNeeded"), 100}},
                        token)
                 .value(QStringLiteral("code"))
                 .toInt(-1),
             0);
    auto window = makeWindow(false);
    window->initFinish();
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 3000);
    const QString text = QStringLiteral("The local playback video disk is full");
    if (warns) {
        QTRY_VERIFY_WITH_TIMEOUT(CornerNotices::shownTexts().contains(text), 3000);
        QVERIFY(CornerNotices::shownTexts().contains(QStringLiteral("Note")));
    } else {
        // The check runs in the same turn that shows the window, and a notice is shown at
        // once: with the window seen, none came.
        QVERIFY(!CornerNotices::shownTexts().contains(text));
    }
    // The service outlives the test and keeps its settings, so the figures are set back to zero
    // for the tests that follow.
    m_service->post(QStringLiteral("/api/settings"),
                    {{QStringLiteral("recordDiskFree"), 0}, {QStringLiteral("recordDiskNeeded"), 0}}, token);
}

void TestMainFrame::alarmPanelFollowsTheWindow()
{
    auto window = makeWindow();
    window->showRealAlarmInfo(true);
    RealAlarmInfoDlg* panel = window->realAlarmInfoDlg();
    QVERIFY(panel);
    QVERIFY(panel->isVisible());

    // The panel is as wide as the window and rests on the bottom bar. With a bar that starts at y
    // 860, its top is 860 less kAlarmPanelHeight. A failed check leaves only the lambda, but the
    // test still counts as failed.
    const auto checkPlacement = [&] {
        const QRect bar = window->bottomBar()->geometry();
        QCOMPARE(panel->size(), QSize(window->width(), KvMainFrameUI::kAlarmPanelHeight));
        QCOMPARE(panel->pos(), QPoint(bar.x(), bar.y() - KvMainFrameUI::kAlarmPanelHeight));
    };
    checkPlacement();

    window->myShowMax();
    // The window system may apply the new size later, so the test waits for the widths to agree
    // before it checks the exact place. The same holds for the way back to normal size.
    QTRY_COMPARE_WITH_TIMEOUT(panel->width(), window->width(), 2000);
    checkPlacement();
    window->myShowNormal();
    QTRY_COMPARE_WITH_TIMEOUT(panel->width(), window->width(), 2000);
    checkPlacement();

    window->showRealAlarmInfo(false);
    QVERIFY(panel->isHidden());
}

void TestMainFrame::alarmPanelNeedsRightEight()
{
    QVERIFY(loginAs(kOperator, kOperatorPassword));
    auto window = makeWindow();
    window->showRealAlarmInfo(true);
    // Without the right the panel is not even created, and a corner notice tells the user why.
    QVERIFY(!window->realAlarmInfoDlg());
    QTRY_VERIFY_WITH_TIMEOUT(CornerNotices::shownTexts().contains(QStringLiteral("No permission")), 2000);
}

void TestMainFrame::alarmPanelStepsAsideForTheAlarmTab()
{
    auto window = makeWindow();
    HomePageUI* home = window->homePage();
    HomePageMenuBtn* alarmTab = home->tabButton(QStringLiteral("AlarmMenuBtn"), KV::PAGE_ALARM_INFORMATION);
    QVERIFY(alarmTab);
    window->showRealAlarmInfo(true);
    RealAlarmInfoDlg* panel = window->realAlarmInfoDlg();
    QVERIFY(panel && panel->isVisible());

    // The Alarm Information tab becomes current: the panel and the alarm button go.
    home->tabBar()->insertTabBtn(alarmTab);
    // The tab is put in and checked by hand, without opening its page. That is enough for the home
    // page to report the alarm tab as current, which is what the window goes by.
    home->tabBar()->checkedTabBtn(alarmTab);
    QVERIFY(home->isAlarmInfoTabCurrent());
    // Applies the rule once by an explicit call. Leaving the tab further down needs no such call:
    // the window has to notice that by itself.
    window->updateRealAlarmInfo();
    QVERIFY(panel->isHidden());
    // Tells a panel that is set aside for the tab from one the user has closed: while it is true,
    // requests to show the panel are ignored.
    QVERIFY(window->isRealAlarmHidden());
    QVERIFY(window->bottomBar()->alarmButton()->isHidden());

    // The alarm button does nothing meanwhile.
    window->showRealAlarmInfo(true);
    QVERIFY(panel->isHidden());

    // Leaving the tab brings the panel and the button back.
    home->jumpMainPage();
    QVERIFY(!home->isAlarmInfoTabCurrent());
    QVERIFY(panel->isVisible());
    QVERIFY(!window->isRealAlarmHidden());
    QVERIFY(!window->bottomBar()->alarmButton()->isHidden());
}

void TestMainFrame::sdkEventsAreHandedBackOnTheSdkThread()
{
    auto window = makeWindow();
    // Events raised before the SDK is connected might not reach the client, so the connection
    // comes first.
    QTRY_VERIFY_WITH_TIMEOUT(KvLogic::clientSdk()->isConnected(), 5000);
    // Both counters belong to the process and may already have moved, so the checks use
    // differences and not fixed values.
    const int liveBefore = JwEventHelper::liveRecordCount();
    const long long releasedBefore = JwEventHelper::releasedRecordCount();

    // The alarms are raised from a thread of the test while the GUI thread is blocked:
    // the records can only come back if the SDK's own thread hands them back.
    ServiceFixture* service = m_service.get();
    std::unique_ptr<QThread> raiser(QThread::create([service] {
        for (int i = 0; i < 3; ++i)
            service->control(QStringLiteral("/control/event"),
                             {{QStringLiteral("description"), QStringLiteral("test %1").arg(i)}});
    }));
    raiser->start();
    // wait() blocks the GUI thread without handling events, which is the condition the test needs.
    QVERIFY(raiser->wait(10000));
    bool handedBack = false;
    for (int i = 0; i < 500 && !handedBack; ++i) {
        // A plain sleep and not QTest::qWait(), because qWait() would run the event loop and let
        // the GUI thread do the work. The loop gives up after 500 rounds of 10 ms, about five
        // seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        handedBack = JwEventHelper::releasedRecordCount() >= releasedBefore + 3;
    }
    QVERIFY(handedBack);
    // No record may stay behind: the three new ones were created and released again, which brings
    // the number of live records back to where it was.
    QCOMPARE(JwEventHelper::liveRecordCount(), liveBefore);
}

void TestMainFrame::failureTextsAreTranslated_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    const char* own = "KvMainFrameUI";
    const char* general = "QObject";
    // A translation is looked up by context and source text together, so each text is listed with
    // the context it is shown under. The same words under another context would not be found.
    for (const auto& [context, text] : std::initializer_list<std::pair<const char*, const char*>>{
             {own, "Note"},
             {own, "No permission"},
             {general, "Message"},
             {general, "Are you sure you want to quit?"},
             {own, "Do you want to switch users?"},
             {own, "A maximum of 4 windows can be separated."},
             {own, "Information"},
             {own, "The local playback video disk is full"}})
        QTest::addRow("%s: %s", context, text) << QString::fromLatin1(context) << QString::fromLatin1(text);
}

void TestMainFrame::failureTextsAreTranslated()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    kvParamsMgr()->setCurrentLanCode(QStringLiteral("zh_CN"));
    QVERIFY(LanguageMgr::init(qApp));
    // translate() gives back the source text when it finds no entry, so a result equal to the
    // source means that there is no translation.
    const QString translated =
        QCoreApplication::translate(context.toLatin1().constData(), source.toLatin1().constData());
    // Back to English before the result is checked, because a failed check returns at once and
    // would leave the tests after it in Chinese.
    kvParamsMgr()->setCurrentLanCode(QStringLiteral("en"));
    QVERIFY(LanguageMgr::init(qApp));
    QVERIFY2(translated != source, qPrintable(source));
    QVERIFY(!translated.isEmpty());
}

void TestMainFrame::boxesShowTheTranslatedTexts()
{
    kvParamsMgr()->setCurrentLanCode(QStringLiteral("zh_CN"));
    QVERIFY(LanguageMgr::init(qApp));
    // Looked up while Chinese is active; after the switch back the same call would give the
    // English text.
    const QString expected = QCoreApplication::translate("KvMainFrameUI", "Do you want to switch users?");
    const QString expectedTitle = QCoreApplication::translate("KvMainFrameUI", "Note");
    auto window = makeWindow();
    ModalAnswerer box;
    box.pressWhenShown(QStringLiteral("noBtn"));
    // Returns after the box was answered with "no", so the session goes on and no exit is asked
    // for.
    window->unLogin();
    kvParamsMgr()->setCurrentLanCode(QStringLiteral("en"));
    QVERIFY(LanguageMgr::init(qApp));
    QVERIFY2(box.pressed(), qPrintable(box.failure()));
    // Without this the test could pass on untranslated texts, since the box and the expected text
    // would then both be English.
    QVERIFY(expected != QStringLiteral("Do you want to switch users?"));
    QVERIFY2(box.shownTexts().contains(expected) && box.shownTexts().contains(expectedTitle),
             qPrintable(box.shownTexts().join(QLatin1Char('|'))));
}

namespace {

// A live view and a playback tab after the home tab; the playback tab is current.
struct ThreeTabs
{
    QPushButton* home = nullptr;
    QPushButton* live = nullptr;
    QPushButton* playback = nullptr;
};

// The order of the clicks sets the places: home is 1, live view 2 and playback 3, the last one
// opened being current. The buttons belong to the strip, so a pointer is good only while its tab
// is open.
ThreeTabs openThreeTabs(KvMainFrameUI& window)
{
    HomePageUI* home = window.homePage();
    home->entryButton(QStringLiteral("livePlayBtn"))->click();
    home->entryButton(QStringLiteral("playbackBtn"))->click();
    return {home->tabBar()->mainTabBtn(), home->tabButton(QStringLiteral("liveMenuBtn")),
            home->tabButton(QStringLiteral("playbackMenuBtn"))};
}

// Qt matches shortcuts against the active window, so tests that send key combinations need this to
// succeed first. False if the window is not active after five seconds.
bool activate(QWidget* window)
{
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, 5000);
}

} // namespace

void TestMainFrame::tabShortcuts_data()
{
    // Keys pressed one after the other from the playback tab, and the tab current after
    // each: "h" home, "l" live view, "p" playback.
    QTest::addColumn<QList<QKeyCombination>>("keys");
    QTest::addColumn<QString>("currents");
    const auto ctrl = [](Qt::Key key) { return QKeyCombination(Qt::ControlModifier, key); };
    // Qt reports Tab with Shift held as a key of its own, Key_Backtab, with the Shift modifier
    // still set.
    const QKeyCombination back(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Backtab);
    // From playback, the last tab, one step forward wraps to home and the next reaches the live
    // view.
    QTest::newRow("Ctrl+Tab wraps to home")
        << QList<QKeyCombination>{ctrl(Qt::Key_Tab), ctrl(Qt::Key_Tab)} << QStringLiteral("hl");
    // From playback back to the live view, then home, then around to playback again.
    QTest::newRow("Ctrl+Shift+Tab wraps to the last")
        << QList<QKeyCombination>{back, back, back} << QStringLiteral("lhp");
    // Places 1, 3 and 2 give home, playback and live view. There is no ninth tab, so the last key
    // leaves the live view current instead of jumping to the end.
    QTest::newRow("Ctrl+1 to 9 by place")
        << QList<QKeyCombination>{ctrl(Qt::Key_1), ctrl(Qt::Key_3), ctrl(Qt::Key_2), ctrl(Qt::Key_9)}
        << QStringLiteral("hpll");
}

void TestMainFrame::tabShortcuts()
{
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(QString, currents);
    auto window = makeWindow();
    QVERIFY(activate(window.get()));
    const ThreeTabs tabs = openThreeTabs(*window);
    QVERIFY(tabs.live && tabs.playback);
    TabBtnWidget* strip = window->homePage()->tabBar();
    QCOMPARE(strip->currentTabBtn(), tabs.playback);
    const QHash<QChar, QPushButton*> byLetter{
        {QLatin1Char('h'), tabs.home}, {QLatin1Char('l'), tabs.live}, {QLatin1Char('p'), tabs.playback}};
    // Home has no entry here: its page is recognised by being the first in the stack.
    const QHash<QChar, int> pageOf{{QLatin1Char('l'), KV::PAGE_LIVE_VIEW},
                                   {QLatin1Char('p'), KV::PAGE_REMOTE_PLAYBACK}};
    for (int i = 0; i < keys.size(); ++i) {
        // Sent where the focus is, as the keyboard does.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, keys[i].key(), keys[i].keyboardModifiers());
        const QChar expected = currents.at(i);
        QCOMPARE(strip->currentTabBtn(), byLetter.value(expected));
        // The marked tab and the page on show are checked apart, because a shortcut could move one
        // without the other.
        QWidget* shown = window->homePage()->pageStack()->currentWidget();
        if (expected == QLatin1Char('h'))
            QCOMPARE(window->homePage()->pageStack()->indexOf(shown), 0);
        else
            QCOMPARE(shown, window->homePage()->findPage(pageOf.value(expected)));
    }
}

void TestMainFrame::fullScreenShortcutKeepsTheEscapeRule()
{
    auto window = makeWindow();
    QVERIFY(activate(window.get()));
    const ThreeTabs tabs = openThreeTabs(*window);
    // Ctrl+W closes the current tab, then the next current one; on home nothing is left.
    QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
    QVERIFY(!window->homePage()->findPage(KV::PAGE_REMOTE_PLAYBACK));
    // tabCount() leaves out the home tab: with playback closed only the live view counts. Home
    // became current, so the second Ctrl+W finds nothing it may close and the live view stays.
    QCOMPARE(window->homePage()->tabBar()->tabCount(), 1);
    QCOMPARE(window->homePage()->tabBar()->currentTabBtn(), tabs.home);
    QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(window->homePage()->tabBar()->tabCount(), 1);
    QVERIFY(window->homePage()->findPage(KV::PAGE_LIVE_VIEW));

    // F11: the window goes full screen with its bands, and back.
    QTest::keyClick(window.get(), Qt::Key_F11);
    QTRY_VERIFY_WITH_TIMEOUT(window->isFullScreen(), 5000);
    QCOMPARE(window->mode(), KV::MODE_NORMAL);
    QVERIFY(window->titleBar()->isVisible());
    QTest::keyClick(window.get(), Qt::Key_F11);
    QTRY_VERIFY_WITH_TIMEOUT(!window->isFullScreen(), 5000);

    // A page's full screen still ends with Escape, and F11 ends it the same way.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_F11}) {
        int32_t fullScreenPage = KV::MODE_FULL_SCREEN_PAGE;
        KV::_NOTIFY_PARAM record{KV::NOTIFY_MODE_CHANGE, &fullScreenPage};
        window->transmitNotify(&record);
        QVERIFY(!window->titleBar()->isVisible());
        QTest::keyClick(window.get(), key);
        QCOMPARE(window->mode(), KV::MODE_NORMAL);
        QTRY_VERIFY_WITH_TIMEOUT(!window->isFullScreen(), 5000);
        QVERIFY(window->titleBar()->isVisible());
        QVERIFY(window->homePage()->tabBar()->isVisible());
    }
}

void TestMainFrame::lockShortcut()
{
    auto window = makeWindow();
    QVERIFY(activate(window.get()));
    // The lock shows over the window; it is unlocked with the session's password.
    bool locked = false;
    QTimer unlock;
    bool forced = false;
    // The key press below blocks in the lock's own event loop, so the lock is answered from a
    // timer that runs inside it. The flag is set before typing, so that later ticks do not type
    // the password again.
    connect(&unlock, &QTimer::timeout, this, [&] {
        auto* lock = qobject_cast<LockDlg*>(QApplication::activeModalWidget());
        if (!lock || locked)
            return;
        locked = true;
        // The lock's two fields share an object name; the enabled one takes the password.
        for (auto* edit : lock->findChildren<QLineEdit*>(QStringLiteral("passwordEdit")))
            if (edit->isEnabled())
                QTest::keyClicks(edit, kAdminPassword);
        lock->findChild<QPushButton*>(QStringLiteral("unlockBtn"))->click();
    });
    unlock.start(20);
    // Ended by force after a bounded time, so a lock that does not open fails the test.
    QTimer::singleShot(10000, this, [&forced] {
        if (auto* lock = qobject_cast<LockDlg*>(QApplication::activeModalWidget())) {
            forced = true;
            lock->done(QDialog::Rejected);
        }
    });
    // Returns only after the lock has ended, so the flags can be checked right away.
    QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
    QVERIFY(locked);
    QVERIFY(!forced);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestMainFrame::findShortcutFocusesTheDeviceFilter()
{
    auto window = makeWindow();
    QVERIFY(activate(window.get()));
    // On the home page there is no tree: nothing takes the focus.
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    // Passes if nothing has the focus, if the focus is not in a line edit, or if that line edit is
    // not the device filter.
    QVERIFY(!qobject_cast<QLineEdit*>(QApplication::focusWidget()) ||
            QApplication::focusWidget()->objectName() != QLatin1String("deviceTreeFilter"));
    const ThreeTabs tabs = openThreeTabs(*window);
    Q_UNUSED(tabs)
    auto* page = qobject_cast<PlayPageBase*>(window->homePage()->findPage(KV::PAGE_REMOTE_PLAYBACK));
    QVERIFY(page);
    // The focus is put on a tile first, so that finding it in the filter afterwards is the work of
    // the shortcut.
    page->tiles().first()->setFocus();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_F,
                    Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), page->deviceTreeFilter(), 5000);
    // The filter of the page that is current, not of another open one.
    QTest::keyClick(page->deviceTreeFilter(), Qt::Key_2, Qt::ControlModifier);
    auto* live = qobject_cast<PlayPageBase*>(window->homePage()->findPage(KV::PAGE_LIVE_VIEW));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_F,
                    Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), live->deviceTreeFilter(), 5000);
}

void TestMainFrame::shortcutsAreListedInTheMenuAndTheHelp()
{
    auto window = makeWindow();
    const QList<QAction*> menu = window->titleBar()->moreMenu()->actions();
    QStringList helpTexts;
    for (const Shortcuts::Entry& entry : Shortcuts::table()) {
        // Each shortcut has its action in the More menu (the places in its submenu),
        // shown with its keys.
        const bool places = entry.id == Shortcuts::GoToTab;
        for (int i = 0; i < (places ? entry.keys.size() : 1); ++i) {
            QAction* action = window->shortcuts()->action(entry.id, i);
            QVERIFY(action);
            QCOMPARE(action->shortcut(), entry.keys.at(i));
            // An action counts as listed if it stands in the menu itself or one level down in a
            // submenu.
            bool listed = menu.contains(action);
            for (QAction* item : menu)
                if (item->menu() && item->menu()->actions().contains(action))
                    listed = true;
            QVERIFY2(listed, qPrintable(action->text()));
            QVERIFY(!action->text().isEmpty());
        }
        helpTexts << Shortcuts::keysText(entry.id) << Shortcuts::actionText(entry.id);
    }
    // The help, opened from the same menu, lists every key with what it does.
    QAction* help = window->shortcuts()->helpAction();
    QVERIFY(menu.contains(help));
    QString listed;
    QTimer read;
    // Triggering the help blocks while its dialog is open, so a timer reads the text from inside
    // that loop and then closes the dialog. Other modal widgets are left alone.
    connect(&read, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != QLatin1String("shortcutHelpDlg"))
            return;
        if (auto* list = modal->findChild<QLabel*>(QStringLiteral("shortcutList")))
            listed = list->text();
        modal->close();
    });
    read.start(20);
    QTimer::singleShot(10000, this, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    help->trigger();
    // The label holds rich text, so each expected text is escaped in the same way before the
    // search.
    for (const QString& text : std::as_const(helpTexts))
        QVERIFY2(listed.contains(text.toHtmlEscaped()), qPrintable(text));
}

void TestMainFrame::iconButtonsHaveAccessibleNames()
{
    auto window = makeWindow();
    openThreeTabs(*window);
    int checked = 0;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        // Leaves buttons that show an icon alone: a button with text already gets its accessible
        // name from that text.
        if (!button->isVisible() || !button->text().trimmed().isEmpty())
            continue;
        ++checked;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible);
        QVERIFY2(!accessible->text(QAccessible::Name).trimmed().isEmpty(),
                 qPrintable(button->objectName() + QLatin1Char('/') +
                            QLatin1String(button->metaObject()->className())));
    }
    // The title bar's window controls, the lock, the home tab and the tabs' close marks
    // are among them.
    QVERIFY(checked >= 8);
    QCOMPARE(QAccessible::queryAccessibleInterface(window->titleBar()->lockButton())->text(QAccessible::Name),
             window->titleBar()->lockButton()->toolTip());

    // In another language the names, the menu's entries and their keys follow.
    const KvTest::ScopedTranslation german(QStringLiteral("de"));
    QVERIFY2(german.isReady(), qPrintable(german.folder()));
    // Widgets take on a new language through events, so the first check waits; once it holds, the
    // others are compared directly.
    QTRY_COMPARE_WITH_TIMEOUT(window->homePage()->tabBar()->mainTabBtn()->accessibleName(),
                              QStringLiteral("Startseite"), 5000);
    QCOMPARE(window->titleBar()->lockButton()->accessibleName(), window->titleBar()->lockButton()->toolTip());
    QCOMPARE(window->bottomBar()->findChild<QPushButton*>(QStringLiteral("bottomAlarmBtn"))->accessibleName(),
             QStringLiteral("Echtzeitalarme"));
    QCOMPARE(window->shortcuts()->action(Shortcuts::CloseTab)->text(), QStringLiteral("Tab schließen"));
    // The action's text follows the language, but its key must not.
    QCOMPARE(window->shortcuts()->action(Shortcuts::CloseTab)->shortcut(),
             QKeySequence(QStringLiteral("Ctrl+W")));
}

// Walks the focus with real Tab presses and notes each stop, then compares the order of the named
// controls. Controls that are not in the expected list may stand between them.
void TestMainFrame::tabReachesTheControlsInOrder()
{
    auto window = makeWindow();
    QVERIFY(activate(window.get()));
    window->titleBar()->lockButton()->setFocus(Qt::TabFocusReason);
    QWidget* first = QApplication::focusWidget();
    QVERIFY(first);
    // Tab from the lock around the window once: every stop is a shown control.
    QStringList reached;
    // Ends when the focus is back at its start. The limit of 80 stops a walk that never returns
    // there, for instance when the focus is caught in a smaller circle.
    for (int i = 0; i < 80; ++i) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QVERIFY2(focus->isVisible(), qPrintable(focus->objectName()));
        // A control without an object name is noted by its class name, so a failure still shows
        // the whole path.
        reached << (focus->objectName().isEmpty() ? QString::fromLatin1(focus->metaObject()->className())
                                                  : focus->objectName());
        QTest::keyClick(focus, Qt::Key_Tab);
        if (QApplication::focusWidget() == first)
            break;
    }
    // The title bar from left to right, then the home tab and the entries in their order.
    const QStringList expected{QStringLiteral("moreBtn"),     QStringLiteral("userSetBtn"),
                               QStringLiteral("lockBtn"),     QStringLiteral("minBtn"),
                               QStringLiteral("maxBtn"),      QStringLiteral("closeBtn"),
                               QStringLiteral("homeBtn"),     QStringLiteral("livePlayBtn"),
                               QStringLiteral("playbackBtn"), QStringLiteral("bottomAlarmBtn")};
    // Counted from the title bar's first control, wherever the walk began.
    const int start = reached.indexOf(QStringLiteral("nyLoginBtn"));
    QVERIFY2(start >= 0, qPrintable(reached.join(QLatin1Char(' '))));
    // The walk begins at the lock button, in the middle of the title bar. Moving the part before
    // nyLoginBtn to the end gives a list that starts at the bar's first control, whatever the
    // starting point was.
    const QStringList fromStart = reached.mid(start) + reached.mid(0, start);
    int last = -1;
    for (const QString& name : expected) {
        const int at = fromStart.indexOf(name);
        // A name that was not reached has the index -1, which is not greater than last, so it
        // fails in the same way as one in the wrong place.
        QVERIFY2(at > last, qPrintable(name + QLatin1String(": ") + fromStart.join(QLatin1Char(' '))));
        last = at;
    }
}

// The class with Q_OBJECT is defined in a source file and not in a header, so the code that moc
// makes for it has to be included after it.
KV_TEST_MAIN(TestMainFrame)
#include "tst_mainframe.moc"
