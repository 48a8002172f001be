#include "KvMainFrameUI.h"

#include "BottomBarUI.h"
#include "HomePageUI.h"
#include "IClientUiElement.h"
#include "IPfClientSdk.h"
#include "IndependentPageFrame.h"
#include "KvLogging.h"
#include "KvLogic.h"
#include "KvLowerRightCornerMessageBox.h"
#include "KvMessageBox.h"
#include "KvPage.h"
#include "KvTipMessageBox.h"
#include "LibWebCommMgr.h"
#include "LoadingMgr.h"
#include "LockDlg.h"
#include "ParamsMgr.h"
#include "RealAlarmInfoDlg.h"
#include "SkinMgr.h"
#include "StartSevice.h"
#include "TitleBarUI.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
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

void showNoPermission(QWidget* parent)
{
    KvLowerRightCornerMessageBox::success(parent, KvMainFrameUI::tr("No permission"),
                                          KvMainFrameUI::tr("Note"), false);
}

} // namespace

KvMainFrameUI::KvMainFrameUI(QWidget* parent) : MainWindowBase(parent) {}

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

QSize KvMainFrameUI::windowSizeForScreen(const QSize& screen)
{
    const int w = screen.width();
    const int h = screen.height();
    const int width = static_cast<int>(std::trunc(w / 1920.0 * 1600.0));
    const int height = static_cast<int>(std::trunc(h / 1080.0 * 900.0));
    return {qMin(width, w), qMin(height, h)};
}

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
    layout->addWidget(m_pHomePage, 0);
    layout->addWidget(m_pBottomBar, 0, Qt::AlignBottom);

    connect(m_pTitleBar, &TitleBarUI::switchUser, this, &KvMainFrameUI::unLogin);
    connect(m_pTitleBar, &TitleBarUI::lockUI, this, &KvMainFrameUI::lockUI);
    connect(m_pBottomBar, &BottomBarUI::showRealAlarmInfo, this, &KvMainFrameUI::showRealAlarmInfo);
    connect(m_pHomePage, &HomePageUI::sig_jumpPage, this, &KvMainFrameUI::updateRealAlarmInfo);
    connect(m_pHomePage, &HomePageUI::sig_alarmInfo, m_pBottomBar, &BottomBarUI::onAlarmInfo);
    connect(m_pHomePage, &HomePageUI::sig_independentFrame, this,
            &KvMainFrameUI::onPageTabIndependentRequested);
}

void KvMainFrameUI::initParam()
{
    m_bTipShowing = false;
    IClientUiElement::setNotifyCallBack(&KvMainFrameUI::notifyCallBack, this);
    KvLogic::clientSdk()->setEventCallback(&KvMainFrameUI::eventCallBack, this);
    s_callbackOwner = this;
    connect(this, &KvMainFrameUI::onTipMessageBoxSignals, this, &KvMainFrameUI::onTipMessageBox);
    reportStage(MODULE_PARAMS);
}

void KvMainFrameUI::initFinish()
{
    // The window is the timer's context, so a window deleted within the delay is not touched.
    QTimer::singleShot(KvLogic::designedWaitMs(kShowDelayMs), this, [this] {
        show();
        runLocalRecordDiskCheck();
        if (!m_pRealAlarmInfoDlg)
            initRealAlarmInfoDlg();
    });
}

void KvMainFrameUI::runLocalRecordDiskCheck()
{
    // The library answers true when the local record disk is short of space.
    if (kvLibWebCommMgr()->isLocalRecordDiskSpaceSufficient())
        KvLowerRightCornerMessageBox::success(this, tr("The local playback video disk is full"), tr("Note"),
                                              false);
}

void KvMainFrameUI::transmitNotify(const KV::_NOTIFY_PARAM* p)
{
    if (p)
        handleNotify(p);
}

void KvMainFrameUI::setNotify(const KV::_NOTIFY_PARAM*) {}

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

void KvMainFrameUI::onEventReceived(JW_EVENT_INFO* eventInfo, int, int)
{
    if (eventInfo)
        m_eventMarshal.releaseEventInfo(eventInfo);
}

void KvMainFrameUI::handleNotify(const KV::_NOTIFY_PARAM* p)
{
    // A mode record without its payload changes no mode, but still reaches the pages.
    if (p->type == KV::NOTIFY_MODE_CHANGE && p->data)
        setMode(static_cast<KV::ModeType>(*static_cast<const int32_t*>(p->data)));
    dispatchToPages(p);
}

void KvMainFrameUI::dispatchToPages(const KV::_NOTIFY_PARAM* p)
{
    if (m_pHomePage)
        m_pHomePage->dispatchNotify(p);
    // A page may close its own window while it handles the record, so the list is walked
    // as a copy and a window that left it meanwhile is skipped.
    const std::vector<IndependentPageFrame*> windows = IndependentPageFrame::s_vIndependentPage;
    for (IndependentPageFrame* window : windows) {
        const auto& live = IndependentPageFrame::s_vIndependentPage;
        if (std::find(live.begin(), live.end(), window) == live.end())
            continue;
        if (KvPage* page = window->page())
            static_cast<IClientUiElement*>(page)->setNotify(p);
    }
}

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
    record.data = &normal;
    dispatchToPages(&record);
}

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
    deleteDetachedWindows();
    kvLibWebCommMgr()->setSystemLog(JW_SYSTEMLOG_OPERATION, JW_LOG_EXIT_CLIENT, nullptr);
    e->accept();
}

void KvMainFrameUI::deleteDetachedWindows()
{
    // Taken out first, so the windows' destructors find nothing left to remove.
    std::vector<IndependentPageFrame*> windows;
    windows.swap(IndependentPageFrame::s_vIndependentPage);
    for (IndependentPageFrame* window : windows)
        delete window;
}

void KvMainFrameUI::unLogin()
{
    const int answer = KvMessageBox::question(this, tr("Do you want to switch users?"), tr("Note"),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer != QMessageBox::Yes)
        return;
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
    dlg.exec();
}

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
    if (page->pageData().pageType == KV::PAGE_LIVE_VIEW &&
        IndependentPageFrame::countOfPageType(KV::PAGE_LIVE_VIEW) >= kMaxDetachedLiveViews) {
        // Titled as every information box of the client is.
        KvMessageBox::information(this, tr("A maximum of 4 windows can be separated."), tr("Information"),
                                  QMessageBox::Ok);
        return;
    }
    m_pHomePage->detachPage(page, btn);
    new IndependentPageFrame(page, btn, nullptr);
}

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

void KvMainFrameUI::placeRealAlarmInfoDlg()
{
    KvLogic::setMyFixedSize(m_pRealAlarmInfoDlg, width(), kAlarmPanelHeight);
    m_pRealAlarmInfoDlg->move(m_pBottomBar->x(), m_pBottomBar->y() - m_pRealAlarmInfoDlg->height());
}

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
    if (m_pHomePage->isAlarmInfoTabCurrent() && !m_pRealAlarmInfoDlg->isHidden()) {
        m_pRealAlarmInfoDlg->showDlg(false);
        m_bRealAlarmHidden = true;
    } else if (m_bRealAlarmHidden) {
        showRealAlarmInfo(true);
        m_bRealAlarmHidden = false;
    }
    m_pBottomBar->setAlarmBtnVisible(!m_pHomePage->isAlarmInfoTabCurrent());
}

void KvMainFrameUI::resizeEvent(QResizeEvent*)
{
    if (m_pRealAlarmInfoDlg)
        placeRealAlarmInfoDlg();
}
