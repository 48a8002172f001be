#include "mainframe/KvMainFrameUI.h"

#include "AppdataPath.h"
#include "ClientData.h"
#include "HomePageMenuBtn.h"
#include "IClientUiElement.h"
#include "IPfClientSdk.h"
#include "KvLogic.h"
#include "KvLowerRightCornerMessageBox.h"
#include "KvMessageBox.h"
#include "KvPage.h"
#include "LibWebCommMgr.h"
#include "LoadingMgr.h"
#include "ParamsMgr.h"
#include "PlayPageBase.h"
#include "SdkLinkState.h"
#include "SkinMgr.h"
#include "StartSevice.h"
#include "TabBtnWidget.h"
#include "TestFeedTile.h"
#include "common/KvLogging.h"
#include "dialogs/KvTipMessageBox.h"
#include "dialogs/RealAlarmInfoDlg.h"
#include "homepage/HomePageEntries.h"
#include "homepage/HomePageLanguage.h"
#include "homepage/HomePageUI.h"
#include "mainframe/BottomBarUI.h"
#include "mainframe/ConnectionBar.h"
#include "mainframe/IndependentPageFrame.h"
#include "mainframe/LockDlg.h"
#include "mainframe/SessionRestore.h"
#include "mainframe/Shortcuts.h"
#include "mainframe/TitleBarUI.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The window that registered the process-wide callbacks last; only it unregisters them.
KvMainFrameUI* s_callbackOwner = nullptr;

constexpr int kBandHeight = 40;
constexpr int kShowDelayMs = 100;

void reportStage(Module_Type stage)
{
    LoadingMgr::instance()->setLoadingProgress(stage);
}

// A free function has no tr() of its own, so the texts are looked up in the context of
// KvMainFrameUI; moved to another context they would lose their translations.
void showNoPermission(QWidget* parent)
{
    KvLowerRightCornerMessageBox::success(parent, KvMainFrameUI::tr("No permission"),
                                          KvMainFrameUI::tr("Note"), false);
}

} // namespace

KvMainFrameUI::KvMainFrameUI(QWidget* parent) : MainWindowBase(parent) {}

// When a newer window has registered its own callbacks since, s_callbackOwner points to that one
// and its registration is left alone.
KvMainFrameUI::~KvMainFrameUI()
{
    // The callbacks carry this window as their user value; no call may reach it once gone.
    if (s_callbackOwner == this) {
        IClientUiElement::setNotifyCallBack({}, nullptr);
        KvLogic::clientSdk()->setEventCallback({}, nullptr);
        s_callbackOwner = nullptr;
    }
    // Detached pages belong to this session: a new login must not find them open.
    deleteDetachedWindows();
}

// Scales a 1600 x 900 design made for a 1920 x 1080 screen, each direction by itself and rounded
// down: a 1366 x 768 screen gives 1138 x 640.
QSize KvMainFrameUI::windowSizeForScreen(const QSize& screen)
{
    const int w = screen.width();
    const int h = screen.height();
    const int width = static_cast<int>(std::trunc(w / 1920.0 * 1600.0));
    const int height = static_cast<int>(std::trunc(h / 1080.0 * 900.0));
    return {qMin(width, w), qMin(height, h)};
}

// initUI() must run before initParam(): setMode() tests only the title bar and then uses the home
// page and the bottom bar too, so no record may arrive before all three are made.
void KvMainFrameUI::init()
{
    initUI();
    initParam();
    QString qss;
    if (kvSkinMgr()->getQss(qss))
        setStyleSheet(qss);
    reportStage(MODULE_FINISHED);
}

void KvMainFrameUI::initUI()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = windowSizeForScreen(screen ? screen->size() : QSize(1920, 1080));
    KvLogic::setMyFixedSize(this, size.width(), size.height());
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setObjectName(QStringLiteral("mainFrameUI"));

    m_pTitleBar = new TitleBarUI(this);
    KvLogic::setMyFixedHeight(m_pTitleBar, kBandHeight);
    reportStage(MODULE_TITLE_BAR);

    m_pHomePage = new HomePageUI(this);
    reportStage(MODULE_HOME_PAGE);
    m_pHomePage->loadWebView();
    reportStage(MODULE_WEB_VIEW);

    m_pBottomBar = new BottomBarUI(this);
    KvLogic::setMyFixedHeight(m_pBottomBar, kBandHeight);
    reportStage(MODULE_BOTTOM_BAR);

    m_pRealAlarmInfoDlg = nullptr;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pTitleBar, 0, Qt::AlignTop);
    // The link to the local service: while it is lost the pages and the live view are
    // dimmed and take no input; when it is back they load their data again.
    m_pConnectionBar = new ConnectionBar(SdkLinkState::processWide(), m_pHomePage, this);
    layout->addWidget(m_pConnectionBar);
    connect(m_pConnectionBar, &ConnectionBar::reconnected, this,
            [] { HomePageLanguage::reloadServicePages(); });
    layout->addWidget(m_pHomePage, 0);
    layout->addWidget(m_pBottomBar, 0, Qt::AlignBottom);
    m_pShortcuts = new MainShortcuts(this);

    connect(m_pTitleBar, &TitleBarUI::switchUser, this, &KvMainFrameUI::unLogin);
    connect(m_pTitleBar, &TitleBarUI::lockUI, this, &KvMainFrameUI::lockUI);
    connect(m_pBottomBar, &BottomBarUI::showRealAlarmInfo, this, &KvMainFrameUI::showRealAlarmInfo);
    connect(m_pHomePage, &HomePageUI::sig_jumpPage, this, &KvMainFrameUI::updateRealAlarmInfo);
    connect(m_pHomePage, &HomePageUI::sig_alarmInfo, m_pBottomBar, &BottomBarUI::onAlarmInfo);
    connect(m_pHomePage, &HomePageUI::sig_independentFrame, this,
            &KvMainFrameUI::onPageTabIndependentRequested);
}

// Registers this window as the user value of both callbacks and records it as their owner, which
// the destructor relies on to take them back.
void KvMainFrameUI::initParam()
{
    m_bTipShowing = false;
    IClientUiElement::setNotifyCallBack(&KvMainFrameUI::notifyCallBack, this);
    KvLogic::clientSdk()->setEventCallback(&KvMainFrameUI::eventCallBack, this);
    s_callbackOwner = this;
    // Going through a signal means that an emit from another thread is queued to this window's
    // thread, where the message box may be opened.
    connect(this, &KvMainFrameUI::onTipMessageBoxSignals, this, &KvMainFrameUI::onTipMessageBox);
    reportStage(MODULE_PARAMS);
}

// Shows the window first and restores last, so that the saved pages open in a window that is
// already visible and has its alarm panel.
void KvMainFrameUI::initFinish()
{
    // The window is the timer's context, so a window deleted within the delay is not touched.
    QTimer::singleShot(KvLogic::designedWaitMs(kShowDelayMs), this, [this] {
        show();
        runLocalRecordDiskCheck();
        if (!m_pRealAlarmInfoDlg)
            initRealAlarmInfoDlg();
        restoreSession();
    });
}

void KvMainFrameUI::runLocalRecordDiskCheck()
{
    // The library answers true when the local record disk is short of space.
    if (kvLibWebCommMgr()->isLocalRecordDiskSpaceSufficient())
        KvLowerRightCornerMessageBox::success(this, tr("The local playback video disk is full"), tr("Note"),
                                              false);
}

// Gives the host the same path as the registered callback, mode change included; a null record is
// ignored.
void KvMainFrameUI::transmitNotify(const KV::_NOTIFY_PARAM* p)
{
    if (p)
        handleNotify(p);
}

// A record handed to the window through this interface stops here; the pages get theirs through
// handleNotify().
void KvMainFrameUI::setNotify(const KV::_NOTIFY_PARAM*) {}

// Turns the plain callback into a call on the window given as user. It runs on the caller's thread
// and the handling touches widgets, so records have to be sent from the GUI thread.
int KvMainFrameUI::notifyCallBack(const KV::_NOTIFY_PARAM* p, void* user)
{
    if (p && user)
        static_cast<KvMainFrameUI*>(user)->handleNotify(p);
    return 0;
}

int KvMainFrameUI::eventCallBack(JW_EVENT_INFO* eventInfo, int, int, void* user)
{
    // Runs on the SDK's thread: the record is only handed back, no field is read and no
    // widget is touched.
    if (user && eventInfo)
        JwEventHelper::releaseEventInfo(eventInfo);
    return 0;
}

// Takes ownership of the record and gives it back at once, so it must not be handed one that
// eventCallBack has already released.
void KvMainFrameUI::onEventReceived(JW_EVENT_INFO* eventInfo, int, int)
{
    if (eventInfo)
        m_eventMarshal.releaseEventInfo(eventInfo);
}

// The window changes its own mode before the pages hear of it, so a page that handles the record
// finds the bands already hidden or shown.
void KvMainFrameUI::handleNotify(const KV::_NOTIFY_PARAM* p)
{
    // A mode record without its payload changes no mode, but still reaches the pages.
    if (p->type == KV::NOTIFY_MODE_CHANGE && p->data)
        setMode(static_cast<KV::ModeType>(*static_cast<const int32_t*>(p->data)));
    dispatchToPages(p);
}

// The pages in the stack come first, then the detached windows in order of creation. A window
// opened while the record is handled is not in the copy and does not get it.
void KvMainFrameUI::dispatchToPages(const KV::_NOTIFY_PARAM* p)
{
    if (m_pHomePage)
        m_pHomePage->dispatchNotify(p);
    // A page may close its own window while it handles the record, so the list is walked
    // as a copy and a window that left it meanwhile is skipped.
    const std::vector<IndependentPageFrame*> windows = IndependentPageFrame::s_vIndependentPage;
    for (IndependentPageFrame* window : windows) {
        const auto& live = IndependentPageFrame::s_vIndependentPage;
        // Compares the pointer only and does not follow it, since the window may already be
        // deleted.
        if (std::find(live.begin(), live.end(), window) == live.end())
            continue;
        if (KvPage* page = window->page())
            static_cast<IClientUiElement*>(page)->setNotify(p);
    }
}

// Stores whatever mode the record names, but only the full-screen page and normal modes change the
// screen. The isFullScreen() tests keep the title bar from switching a window that is already in
// the wanted state.
void KvMainFrameUI::setMode(KV::ModeType mode)
{
    m_mode = mode;
    if (!m_pTitleBar)
        return;
    if (mode == KV::MODE_FULL_SCREEN_PAGE) {
        if (!isFullScreen())
            m_pTitleBar->onShowFullScreen();
        m_pTitleBar->hide();
        m_pBottomBar->hide();
        m_pHomePage->setTabBarVisible(false);
    } else if (mode == KV::MODE_NORMAL) {
        if (isFullScreen())
            m_pTitleBar->onRestoredScreen();
        showBands();
    }
}

void KvMainFrameUI::showBands()
{
    m_pHomePage->setTabBarVisible(true);
    m_pTitleBar->show();
    m_pBottomBar->show();
}

// Escape counts only while a page fills the screen; without this test it would reset the mode of
// an ordinary window and send the pages a needless record.
void KvMainFrameUI::keyPressEvent(QKeyEvent* e)
{
    if (e->key() != Qt::Key_Escape || m_mode != KV::MODE_FULL_SCREEN_PAGE || !m_pTitleBar)
        return;
    m_mode = KV::MODE_NORMAL;
    if (isFullScreen())
        m_pTitleBar->onRestoredScreen();
    showBands();
    // The pages leave their full-screen mode too.
    int32_t normal = KV::MODE_NORMAL;
    KV::_NOTIFY_PARAM record;
    record.type = KV::NOTIFY_MODE_CHANGE;
    // The payload is a local variable, so a page has to read it during the call and must not keep
    // the pointer.
    record.data = &normal;
    // Sent straight to the pages and not through handleNotify(), which would run setMode() for a
    // change already made above.
    dispatchToPages(&record);
}

// The right to quit is tested before the question is asked. Any answer but Yes, closing the box
// included, keeps the client open.
void KvMainFrameUI::closeEvent(QCloseEvent* e)
{
    if (!kvLibWebCommMgr()->getUserFunctionRights(KV::RIGHT_QUIT)) {
        showNoPermission(this);
        e->ignore();
        return;
    }
    const int answer = KvMessageBox::information(
        this, QCoreApplication::translate("QObject", "Are you sure you want to quit?"),
        QCoreApplication::translate("QObject", "Message"), QMessageBox::Yes | QMessageBox::No,
        QMessageBox::NoButton);
    if (answer != QMessageBox::Yes) {
        e->ignore();
        return;
    }
    // Must come before the detached windows are deleted: sessionState() reads them from the shared
    // list, and afterwards they would be saved as none.
    saveSession();
    deleteDetachedWindows();
    kvLibWebCommMgr()->setSystemLog(JW_SYSTEMLOG_OPERATION, JW_LOG_EXIT_CLIENT, nullptr);
    e->accept();
}

// The windows are made without a parent, so Qt does not delete them with this one. Each destructor
// also calls unInit() on its page.
void KvMainFrameUI::deleteDetachedWindows()
{
    // Taken out first, so the windows' destructors find nothing left to remove.
    std::vector<IndependentPageFrame*> windows;
    windows.swap(IndependentPageFrame::s_vIndependentPage);
    for (IndependentPageFrame* window : windows)
        delete window;
}

// Leaves the event loop with an exit code of its own, without a close event. The question and the
// saving in closeEvent() do not run on this path, so both are done here.
void KvMainFrameUI::unLogin()
{
    const int answer = KvMessageBox::question(this, tr("Do you want to switch users?"), tr("Note"),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer != QMessageBox::Yes)
        return;
    saveSession();
    kvParamsMgr()->setRememberPsw(false);
    kvParamsMgr()->setAutoLogin(false);
    QCoreApplication::exit(kRestartExitCode);
}

void KvMainFrameUI::lockUI()
{
    LockDlg dlg(this);
    // Detached pages are hidden too: live video and lists must not stay readable.
    QList<QWidget*> detached;
    for (IndependentPageFrame* window : IndependentPageFrame::s_vIndependentPage)
        detached.append(window);
    dlg.coverWindows(detached);
    // Blocks in an event loop of its own until the lock dialog is finished; timers and queued
    // signals still run meanwhile.
    dlg.exec();
}

// exec() keeps the event loop running, so more tips can arrive while the box is open; the flag
// drops them instead of stacking boxes. The start of the service is requested before the box waits
// for the user.
void KvMainFrameUI::onTipMessageBox(const QString& tip)
{
    if (m_bTipShowing)
        return;
    m_bTipShowing = true;
    StartSevice(kvParamsMgr()->serviceName().toUtf8().constData());
    KvTipMessageBox box(kvParamsMgr()->appName(), tip, this);
    box.exec();
    m_bTipShowing = false;
}

void KvMainFrameUI::onPageTabIndependentRequested(KvPage* page, HomePageMenuBtn* btn)
{
    if (!page || !m_pHomePage)
        return;
    // Only live views are limited; pages of other types are detached however many are open.
    if (page->pageData().pageType == KV::PAGE_LIVE_VIEW &&
        IndependentPageFrame::countOfPageType(KV::PAGE_LIVE_VIEW) >= kMaxDetachedLiveViews) {
        // Titled as every information box of the client is.
        KvMessageBox::information(this, tr("A maximum of 4 windows can be separated."), tr("Information"),
                                  QMessageBox::Ok);
        return;
    }
    // The page leaves the stack before the new window takes it into its own layout.
    m_pHomePage->detachPage(page, btn);
    // The pointer is not kept: the window adds itself to s_vIndependentPage, shows itself and
    // deletes itself when closed.
    new IndependentPageFrame(page, btn, nullptr);
}

// Builds the panel hidden. Callers test the pointer first, since a second call would make another
// panel and lose the first.
void KvMainFrameUI::initRealAlarmInfoDlg()
{
    const QString url = QStringLiteral("http://127.0.0.1:%1/web/static/#/realtimeAlarmInformation")
                            .arg(kvParamsMgr()->g5rServerPort());
    m_pRealAlarmInfoDlg = new RealAlarmInfoDlg(this, url.toUtf8());
    KvLogic::setMyFixedHeight(m_pRealAlarmInfoDlg, kAlarmPanelHeight);
    m_pRealAlarmInfoDlg->showDlg(false);
    m_bRealAlarmHidden = false;
    connect(m_pRealAlarmInfoDlg, &RealAlarmInfoDlg::jumpAlarmInfoPage, m_pHomePage,
            &HomePageUI::onClickedALarmInfoPage);
    // The alarm button reads the panel's visibility itself, whoever shows or hides it.
    m_pBottomBar->followAlarmPanel(m_pRealAlarmInfoDlg);
}

// The panel spans the window and its lower edge meets the top of the bottom bar. It is sized
// before it is moved, because the move reads its height.
void KvMainFrameUI::placeRealAlarmInfoDlg()
{
    KvLogic::setMyFixedSize(m_pRealAlarmInfoDlg, width(), kAlarmPanelHeight);
    m_pRealAlarmInfoDlg->move(m_pBottomBar->x(), m_pBottomBar->y() - m_pRealAlarmInfoDlg->height());
}

// The right is needed for hiding as well as for showing. While the alarm tab is current the
// request is ignored, as that page shows the alarms itself.
void KvMainFrameUI::showRealAlarmInfo(bool bshow)
{
    if (!kvLibWebCommMgr()->getUserFunctionRights(KV::RIGHT_ALARM_INFORMATION)) {
        showNoPermission(this);
        return;
    }
    if (!m_pHomePage || m_pHomePage->isAlarmInfoTabCurrent())
        return;
    if (!m_pRealAlarmInfoDlg)
        initRealAlarmInfoDlg();
    placeRealAlarmInfoDlg();
    m_pRealAlarmInfoDlg->showDlg(bshow);
}

void KvMainFrameUI::updateRealAlarmInfo()
{
    if (!m_pHomePage)
        return;
    if (!m_pRealAlarmInfoDlg)
        initRealAlarmInfoDlg();
    // Only a panel that is open is hidden and marked; one the user had closed stays unmarked.
    if (m_pHomePage->isAlarmInfoTabCurrent() && !m_pRealAlarmInfoDlg->isHidden()) {
        m_pRealAlarmInfoDlg->showDlg(false);
        m_bRealAlarmHidden = true;
    } else if (m_bRealAlarmHidden) {
        showRealAlarmInfo(true);
        m_bRealAlarmHidden = false;
    }
    m_pBottomBar->setAlarmBtnVisible(!m_pHomePage->isAlarmInfoTabCurrent());
}

// Resizes can arrive before the panel is made, hence the test.
void KvMainFrameUI::resizeEvent(QResizeEvent*)
{
    if (m_pRealAlarmInfoDlg)
        placeRealAlarmInfoDlg();
}

namespace {

// A play page also keeps its split and the tiles that hold a channel, each with its own index, so
// gaps survive: channels in tiles 0 and 3 of a split of 4 give two entries, 0 and 3. Other pages
// keep just their type.
SessionRestore::Page savedPage(const KvPage* page)
{
    SessionRestore::Page saved;
    saved.pageType = page->pageData().pageType;
    if (const auto* play = qobject_cast<const PlayPageBase*>(page)) {
        saved.split = play->splitCount();
        for (const TestFeedTile* tile : play->tiles()) {
            if (tile->hasChannel())
                saved.tiles.append(
                    {tile->index(), QString::fromStdString(tile->channelGuid()), tile->channelName()});
        }
    }
    return saved;
}

} // namespace

// The path depends on the user's name, so each user has a saved screen and the name must be known
// before this is called.
QString KvMainFrameUI::sessionFilePath()
{
    return SessionRestore::filePath(AppdataPath::GetPath(), kvLibWebCommMgr()->currentUserName());
}

// Collects the tabs in the order the user sees, then the detached windows. Page types without a
// name in SessionRestore are not saved.
SessionRestore::State KvMainFrameUI::sessionState() const
{
    SessionRestore::State state;
    if (!m_pHomePage)
        return state;
    const TabBtnWidget* strip = m_pHomePage->tabBar();
    // The open tabs in the strip's order, each with its page of the stack.
    QList<QPair<int, const HomePageEntry*>> open;
    for (const HomePageEntry& entry : homePageEntries()) {
        HomePageMenuBtn* tab = m_pHomePage->tabButton(QLatin1String(entry.tabObjectName), entry.pageType);
        const int position = tab ? strip->findTabBtn(tab) : -1;
        if (position >= 0 && !SessionRestore::pageName(entry.pageType).isEmpty() &&
            m_pHomePage->findPage(entry.pageType))
            open.append({position, &entry});
    }
    // The entries were collected in the table's order; sorting by position puts them in the
    // strip's order.
    std::sort(open.begin(), open.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [position, entry] : open) {
        Q_UNUSED(position)
        if (strip->currentTabBtn() ==
            m_pHomePage->tabButton(QLatin1String(entry->tabObjectName), entry->pageType))
            state.currentTab = static_cast<int>(state.tabs.size());
        state.tabs.append(savedPage(m_pHomePage->findPage(entry->pageType)));
    }
    for (const IndependentPageFrame* window : IndependentPageFrame::s_vIndependentPage) {
        const KvPage* page = window->page();
        if (!page || SessionRestore::pageName(page->pageData().pageType).isEmpty())
            continue;
        SessionRestore::Window saved;
        saved.page = savedPage(page);
        saved.screen = window->screen() ? window->screen()->name() : QString();
        saved.geometry = window->geometry();
        // A full-screen window is saved as maximized, and so comes back maximized.
        saved.maximized = window->isMaxed() || window->isFullScreen();
        state.windows.append(saved);
    }
    return state;
}

// The old file is read first for its enabled flag; when that is off, the old state is written back
// unchanged and the choice is kept. A failed write is only logged, so it does not stop the user
// from leaving.
void KvMainFrameUI::saveSession()
{
    if (kvLibWebCommMgr()->currentUserName().isEmpty())
        return;
    const QString path = sessionFilePath();
    SessionRestore::State previous;
    // A damaged file reads as the defaults and is replaced here.
    SessionRestore::read(path, &previous, nullptr);
    SessionRestore::State state = sessionState();
    if (!previous.enabled)
        state = previous; // turned off: nothing of the screen is kept
    QString error;
    if (!SessionRestore::write(path, state, &error))
        qCWarning(lcMainFrame).noquote() << "the screen of the session could not be saved:" << error;
}

// Returns null when the page type has no entry button or the click did not open a page.
KvPage* KvMainFrameUI::openSessionPage(const SessionRestore::Page& saved)
{
    const HomePageEntry* entry = homePageEntryForPageType(saved.pageType);
    QPushButton* button = entry ? m_pHomePage->entryButton(QLatin1String(entry->entryObjectName)) : nullptr;
    if (!button)
        return nullptr;
    // As the user opens it: the entry checks the right and opens or brings forward the page.
    button->click();
    KvPage* page = m_pHomePage->findPage(saved.pageType);
    auto* play = qobject_cast<PlayPageBase*>(page);
    if (play && SessionRestore::isValidSplit(saved.split)) {
        // The page may already show channels, so it is emptied first; the split is set before the
        // channels are opened because the tile indexes refer to that layout. A page with an
        // unusable saved split is left as it opened.
        play->closeAll();
        play->setSplitCount(saved.split);
        for (const SessionRestore::Tile& tile : saved.tiles)
            play->openChannel(tile.guid.toStdString(), tile.index);
    }
    return page;
}

void KvMainFrameUI::restoreSession()
{
    if (!m_pHomePage || kvLibWebCommMgr()->currentUserName().isEmpty())
        return;
    SessionRestore::State saved;
    QString error;
    const SessionRestore::ReadResult result = SessionRestore::read(sessionFilePath(), &saved, &error);
    if (result == SessionRestore::ReadResult::Damaged)
        qCWarning(lcMainFrame).noquote()
            << "the saved screen of the session is damaged and is ignored:" << error;
    if (result != SessionRestore::ReadResult::Read || !saved.enabled)
        return;

    SessionRestore::Availability availability;
    availability.pageAllowed = [this](int pageType) {
        const HomePageEntry* entry = homePageEntryForPageType(pageType);
        QPushButton* button =
            entry ? m_pHomePage->entryButton(QLatin1String(entry->entryObjectName)) : nullptr;
        return button && m_pHomePage->checkUserRights(button);
    };
    availability.channelExists = [](const QString& guid) {
        return kvClientData()->findChannel(guid.toStdString(), nullptr);
    };
    SessionRestore::LeftOut leftOut;
    const SessionRestore::State state = SessionRestore::available(saved, availability, &leftOut);

    QList<SessionRestore::Screen> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append({screen->name(), screen->availableGeometry()});
    const QScreen* mainScreen = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect fallback = mainScreen ? mainScreen->availableGeometry() : QRect(0, 0, 1920, 1080);

    // The detached windows first: each takes its page out of the strip again.
    for (const SessionRestore::Window& window : state.windows) {
        if (window.page.pageType == KV::PAGE_LIVE_VIEW &&
            IndependentPageFrame::countOfPageType(KV::PAGE_LIVE_VIEW) >= kMaxDetachedLiveViews)
            continue;
        KvPage* page = openSessionPage(window.page);
        const HomePageEntry* entry = homePageEntryForPageType(window.page.pageType);
        if (!page || !entry)
            continue;
        onPageTabIndependentRequested(
            page, m_pHomePage->tabButton(QLatin1String(entry->tabObjectName), entry->pageType));
        const auto& open = IndependentPageFrame::s_vIndependentPage;
        if (open.empty() || open.back()->page() != page)
            continue;
        IndependentPageFrame* frame = open.back();
        frame->setGeometry(SessionRestore::placedGeometry(window, screens, fallback));
        if (window.maximized)
            frame->myShowMax();
    }
    for (const SessionRestore::Page& tab : state.tabs)
        openSessionPage(tab);
    if (state.currentTab >= 0) {
        const HomePageEntry* entry = homePageEntryForPageType(state.tabs.at(state.currentTab).pageType);
        if (QPushButton* button =
                entry ? m_pHomePage->entryButton(QLatin1String(entry->entryObjectName)) : nullptr)
            button->click();
    } else {
        m_pHomePage->jumpMainPage();
    }

    if (leftOut.isEmpty())
        return;
    QStringList names;
    for (int pageType : leftOut.pageTypes) {
        const HomePageEntry* entry = homePageEntryForPageType(pageType);
        if (entry)
            names << QCoreApplication::translate("HomePageUI", entry->tabText);
    }
    names << leftOut.channels;
    KvLowerRightCornerMessageBox::success(this, tr("Not restored: %1").arg(names.join(QStringLiteral(", "))),
                                          tr("Note"), false);
}

#include "moc_KvMainFrameUI.cpp"
