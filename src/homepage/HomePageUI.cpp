#include "homepage/HomePageUI.h"

#include "ExportModel.h"
#include "HomePageBasicBtn.h"
#include "HomePageFunctionBtn.h"
#include "HomePageMenuBtn.h"
#include "IPfClientSdk.h"
#include "KvAssert.h"
#include "KvLogic.h"
#include "KvPage.h"
#include "LibWebCommMgr.h"
#include "SkinMgr.h"
#include "TabBtnWidget.h"
#include "VideoModel.h"
#include "homepage/HomePageUILayout.h"
#include "homepage/HomeStatusStrip.h"
#include "webbridge/WebViewDataCenter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kDebounceMs = 1000;

constexpr std::size_t index(HomePageFunction function)
{
    return static_cast<std::size_t>(function);
}

QString translated(const char* sourceText)
{
    return QCoreApplication::translate("HomePageUI", sourceText);
}

} // namespace

HomePageUI::HomePageUI(QWidget* parent) : MainWindowBase(parent)
{
    setObjectName(QStringLiteral("HomePageUI"));
    setStyleSheet(QStringLiteral("#HomePageUI{ background-color: %1;border: 1px solid %2;}")
                      .arg(SkinMgr::mainBackgroundColor(), SkinMgr::themeThirdColor()));
#ifdef Q_OS_WIN
    setAttribute(Qt::WA_NativeWindow);
#endif
    // Elsewhere the home page stays a plain child: under X11 a native child window inside
    // the main window, whose web views compose it with OpenGL, is painted black.

    m_pTabBar = new TabBtnWidget(this);
    KvLogic::setMyFixedHeight(m_pTabBar, 40);
    m_pPageStack = new QStackedWidget;

    auto* layout = new QVBoxLayout(this);
    KvLogic::setLayoutMarginsAndSpacing(layout, 0, 0, 0, 0, 0);
    layout->addWidget(m_pTabBar);
    layout->addWidget(m_pPageStack);

    buildHomePage();
    registerSdkCallbacks();
    connectSignals();
}

HomePageUI::~HomePageUI()
{
    // From here on the SDK's threads find no home page behind their callbacks.
    releaseSdkCallbacks();
    if (kvVideoModel()->getP2PLoginState())
        KvLogic::clientSdk()->notifyInterface()->p2pLogout();
    // Pages are torn down while this object is still whole; a record that arrives
    // meanwhile finds no stack and is ignored.
    QStackedWidget* stack = m_pPageStack;
    m_pPageStack = nullptr;
    m_pHomePage = nullptr;
    delete stack;
    releaseCookieWindow();
}

void HomePageUI::buildHomePage()
{
    m_pHomeBtn = new QPushButton(this);
    m_pHomeBtn->setObjectName(QStringLiteral("homeBtn"));
    m_pHomeBtn->setAccessibleName(tr("Home"));
    m_pHomeBtn->setCheckable(true);
    m_pHomeBtn->setChecked(true);
    m_pTabBar->addMainTabBtn(m_pHomeBtn);

    for (const HomePageEntry& entry : homePageEntries()) {
        auto* tab =
            new HomePageMenuBtn(translated(entry.tabText), QString::fromLatin1(entry.tabObjectName), this);
        tab->setCheckable(true);
        tab->hide();
        m_tabBtns[index(entry.function)] = tab;
    }

    m_pHomePage = new KvPage(this);
    HomePageUILayout::Parts parts;
    parts.functionPanel = buildFunctionPanel();
    parts.basicPanel = buildBasicSettingsPanel();
    parts.functionCaption = makeCaption(tr("Common Functions"), QStringLiteral("functionLab"));
    parts.basicCaption = makeCaption(tr("BasicSettings"), QStringLiteral("basicSettingsLab"));
    m_pStatusStrip = new HomeStatusStrip(m_pHomePage);
    parts.statusStrip = m_pStatusStrip;
    std::size_t large = 0;
    for (const HomePageEntry& entry : homePageEntries()) {
        if (entry.panel == HomePagePanel::LeftRow1 || entry.panel == HomePagePanel::LeftRow2)
            parts.largeEntries[large++] = entryOf(entry.function);
    }
    std::size_t small = 0;
    for (HomePageFunction function : {HomePageFunction::SystemLog, HomePageFunction::RecordSchedule,
                                      HomePageFunction::UserManage, HomePageFunction::AlarmInformation})
        parts.smallEntries[small++] = entryOf(function);
    m_pHomeLayout = new HomePageUILayout(parts);
    m_pHomePage->setLayout(m_pHomeLayout);
    m_pPageStack->addWidget(m_pHomePage);

    connectEntries();
    makeTimers();
    connect(this, &HomePageUI::sig_localrecord_diskfull, this, &HomePageUI::showDiskFull);
    connect(m_pStatusStrip, &HomeStatusStrip::eventClicked, this, &HomePageUI::onClickedALarmInfoPage);
    // Rights may change during the session; the entries show them again whenever the
    // home page comes back and after a login.
    connect(m_pPageStack, &QStackedWidget::currentChanged, this, [this](int index) {
        if (index == 0)
            updateEntryRights();
    });
    connect(kvLibWebCommMgr(), &LibWebCommMgr::sig_loggedIn, this, &HomePageUI::updateEntryRights);
    updateEntryRights();
}

QWidget* HomePageUI::buildFunctionPanel()
{
    QWidget* panel =
        makePanel(QStringLiteral("functionWidget1"),
                  QStringLiteral("HomePageUI #functionWidget1 { background: %1 ; border-radius: 20px;}"));
    for (std::size_t i = 0; i < kHomePageLargeEntryCount; ++i) {
        const HomePageEntry& entry = homePageEntries()[i];
        m_functionBtns[i] = new HomePageFunctionBtn(translated(entry.entryText),
                                                    QString::fromLatin1(entry.entryObjectName), panel);
    }
    // Face recognition and the TV wall are not offered by this client.
    entryOf(HomePageFunction::FaceRecognition)->hide();
    entryOf(HomePageFunction::TvWall)->hide();
    return panel;
}

QWidget* HomePageUI::buildBasicSettingsPanel()
{
    QWidget* panel =
        makePanel(QStringLiteral("basicSettingsWidget"),
                  QStringLiteral("HomePageUI #basicSettingsWidget{ background: %1; border-radius: 20px;}"));
    for (std::size_t i = 0; i < kHomePageSmallEntryCount; ++i) {
        const HomePageEntry& entry = homePageEntries()[kHomePageLargeEntryCount + i];
        m_basicBtns[i] = new HomePageBasicBtn(translated(entry.entryText),
                                              QString::fromLatin1(entry.entryObjectName), panel);
    }
    return panel;
}

QWidget* HomePageUI::makePanel(const QString& objectName, const QString& sheet)
{
    auto* panel = new QWidget(m_pHomePage);
    panel->setObjectName(objectName);
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(sheet.arg(SkinMgr::themeColor()));
    return panel;
}

QLabel* HomePageUI::makeCaption(const QString& caption, const QString& objectName)
{
    auto* label = new QLabel(caption, m_pHomePage);
    label->setObjectName(objectName);
    return label;
}

void HomePageUI::updateEntryRights()
{
    static const char kNoRight[] = "noRight";
    auto mark = [](QPushButton* button, bool allowed, const QString& allowedTip) {
        KV_ASSERT(button, return);
        button->setToolTip(allowed ? allowedTip : tr("No permission"));
        button->setCursor(allowed ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
        if (button->property(kNoRight).toBool() == !allowed)
            return;
        button->setProperty(kNoRight, !allowed);
        // The look follows the property at once.
        button->style()->unpolish(button);
        button->style()->polish(button);
        button->update();
    };
    for (const HomePageEntry& entry : homePageEntries()) {
        if (entry.panel == HomePagePanel::Hidden)
            continue;
        const bool allowed = isAllowed(entry);
        mark(entryOf(entry.function), allowed, QString());
        HomePageMenuBtn* tab = tabOf(entry.function);
        mark(tab, allowed, tab->text());
    }
    if (m_pStatusStrip)
        m_pStatusStrip->setAlarmPageAllowed(isAllowed(homePageEntry(HomePageFunction::AlarmInformation)));
}

void HomePageUI::changeEvent(QEvent* event)
{
    MainWindowBase::changeEvent(event);
    // After the texts of the new language are in (the tabs take their titles as tool
    // tips then), the marks of the entries without the right are set again.
    if (event->type() == QEvent::LanguageChange) {
        m_pHomeBtn->setAccessibleName(tr("Home"));
        QTimer::singleShot(0, this, &HomePageUI::updateEntryRights);
    }
}

void HomePageUI::connectEntries()
{
    connect(m_pHomeBtn, &QPushButton::clicked, this, &HomePageUI::jumpMainPage);
    for (const HomePageEntry& entry : homePageEntries()) {
        HomePageMenuBtn* tab = tabOf(entry.function);
        QPushButton* btn = entryOf(entry.function);
        const auto open =
            entry.opener == HomePageOpener::PlayPage ? &HomePageUI::jumpPage : &HomePageUI::callWebView;
        connect(btn, &QPushButton::clicked, this, open);
        // The tabs of the functions that this client does not offer do nothing.
        if (entry.panel == HomePagePanel::Hidden)
            continue;
        connect(tab, &QPushButton::clicked, this, open);
        connect(tab, &HomePageMenuBtn::closeMenu, this, &HomePageUI::closeMenuBtn);
        // Every tab with a page of its own can be dragged out into a window.
        connect(tab, &HomePageMenuBtn::dragOuted, this, &HomePageUI::slots_itemDragouted);
    }
}

void HomePageUI::makeTimers()
{
    // A burst of notifications leads to one refresh, a second after the last of them.
    m_pDevRefreshTimer = new QTimer(this);
    m_pDevRefreshTimer->setSingleShot(true);
    m_pDevRefreshTimer->setInterval(kDebounceMs);
    connect(m_pDevRefreshTimer, &QTimer::timeout, this, &HomePageUI::updateAllDeviceStatus);
    connect(this, &HomePageUI::sig_updateAllDeviceStatus, m_pDevRefreshTimer,
            [this] { m_pDevRefreshTimer->start(kDebounceMs); });

    m_pSystemDataTimer = new QTimer(this);
    m_pSystemDataTimer->setSingleShot(true);
    m_pSystemDataTimer->setInterval(kDebounceMs);
    connect(m_pSystemDataTimer, &QTimer::timeout, this, [] {
        kvLibWebCommMgr()->initSystemSetting();
        kvLibWebCommMgr()->updateSystemLanguage();
    });
    connect(this, &HomePageUI::sig_updateSystemData, m_pSystemDataTimer,
            [this] { m_pSystemDataTimer->start(kDebounceMs); });
}

void HomePageUI::connectSignals()
{
    // Every receiver here is the home page (or lives with it on the GUI thread), so a
    // signal emitted on an SDK thread runs its slot on the GUI thread.
    connect(this, &HomePageUI::sig_showWebConfigPage, this, &HomePageUI::showWebConfigPage);
    connect(this, &HomePageUI::sig_showWebPage, this, &HomePageUI::showWebPage);
    connect(this, &HomePageUI::sig_showTip, this, &HomePageUI::showTip);
    connect(this, &HomePageUI::sig_RecordDownload, this, &HomePageUI::RecordDownload);
    connect(kvExportModel(), &ExportModel::sig_downLoadTip, this, &HomePageUI::slots_downLoadTip);
    connect(kvExportModel(), &ExportModel::sig_taskFailed, this, &HomePageUI::slots_downLoadFailed);
    connect(kvExportModel(), &ExportModel::sig_p2pDownLoad, this, &HomePageUI::slots_p2pDownLoad);
    connect(this, &HomePageUI::sig_updateDeviceStatus, this, &HomePageUI::updateDeviceStatus);
    connect(kvVideoModel(), &VideoModel::sig_updateDeviceStatus, this, &HomePageUI::updateDeviceStatus);
    WebViewDataCenter* relay = WebViewDataCenter::instance();
    connect(relay, &WebViewDataCenter::emitFuncWebNotify, this, &HomePageUI::FuncWebNotifyCallback);
    connect(relay, &WebViewDataCenter::emitFuncInfoCenterNotify, this,
            &HomePageUI::FuncInfoCenterNotifyCallback);
}

#include "moc_HomePageUI.cpp"
