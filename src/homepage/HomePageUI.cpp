#include "HomePageUI.h"

#include "HomePageBasicBtn.h"
#include "HomePageFunctionBtn.h"
#include "HomePageMenuBtn.h"
#include "IPfClientSdk.h"
#include "KvLogging.h"
#include "KvLogic.h"
#include "KvLowerRightCornerMessageBox.h"
#include "KvNvrPlayPage.h"
#include "KvPage.h"
#include "LibWebCommMgr.h"
#include "LivePage.h"
#include "MyWebWidgets.h"
#include "SkinMgr.h"
#include "TabBtnWidget.h"
#include "VideoModel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr std::size_t index(HomePageFunction function)
{
    return static_cast<std::size_t>(function);
}

bool isLargeEntry(HomePageFunction function)
{
    return index(function) < kHomePageLargeEntryCount;
}

QString translated(const char* sourceText)
{
    return QCoreApplication::translate("HomePageUI", sourceText);
}

// The window that carries the session cookies into the web engine: one per process,
// made by the first home page that primes the cookies and reused by later ones. It is
// not a child of the home page (it must stay a window of its own), so the home page
// that primed it last deletes it: a web view left over until the application object
// goes down outlives parts of the web engine and crashes the client at exit. The
// cookies stay in the web engine's store after the window is gone.
struct CookieWindow
{
    QPointer<QWidget> window;
    const QObject* owner = nullptr;
};

CookieWindow& cookieWindow()
{
    static CookieWindow cookies;
    return cookies;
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

    connect(this, &HomePageUI::sig_updateDeviceStatus, this, &HomePageUI::updateDeviceStatus);
    connect(kvVideoModel(), &VideoModel::sig_updateDeviceStatus, this, &HomePageUI::updateDeviceStatus);
}

HomePageUI::~HomePageUI()
{
    if (kvVideoModel()->getP2PLoginState())
        KvLogic::clientSdk()->notifyInterface()->p2pLogout();
    // Pages are torn down while this object is still whole; a record that arrives
    // meanwhile finds no stack and is ignored.
    QStackedWidget* stack = m_pPageStack;
    m_pPageStack = nullptr;
    m_pHomePage = nullptr;
    delete stack;
    if (cookieWindow().owner == this) {
        delete cookieWindow().window.data();
        cookieWindow().owner = nullptr;
    }
}

void HomePageUI::buildHomePage()
{
    m_pHomeBtn = new QPushButton(this);
    m_pHomeBtn->setObjectName(QStringLiteral("homeBtn"));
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

    m_pHomeLayout = new QHBoxLayout;
    m_pHomeLayout->addStretch();
    m_pHomeLayout->addLayout(buildFunctionColumn());
    m_pHomeLayout->addSpacing(30);
    m_pHomeLayout->addLayout(buildBasicSettingsColumn());
    m_pHomeLayout->addStretch();

    m_pHomePage = new KvPage(this);
    m_pHomePage->setLayout(m_pHomeLayout);
    m_pPageStack->addWidget(m_pHomePage);

    connectEntries();
}

QLayout* HomePageUI::buildFunctionColumn()
{
    QWidget* panel =
        makePanel(QStringLiteral("functionWidget1"),
                  QStringLiteral("HomePageUI #functionWidget1 { background: %1 ; border-radius: 20px;}"),
                  QSize(820, 650));

    for (std::size_t i = 0; i < kHomePageLargeEntryCount; ++i) {
        const HomePageEntry& entry = homePageEntries()[i];
        auto* btn = new HomePageFunctionBtn(translated(entry.entryText),
                                            QString::fromLatin1(entry.entryObjectName), this);
        KvLogic::setMyFixedSize(btn, 150, 150);
        m_functionBtns[i] = btn;
    }

    auto* row1 = new QHBoxLayout;
    auto* row2 = new QHBoxLayout;
    for (const HomePageEntry& entry : homePageEntries()) {
        if (!isLargeEntry(entry.function))
            continue;
        if (entry.panel == HomePagePanel::LeftRow1)
            row1->addWidget(entryOf(entry.function));
        else if (entry.panel == HomePagePanel::LeftRow2)
            row2->addWidget(entryOf(entry.function));
    }
    row2->addStretch();

    auto* panelLayout = new QVBoxLayout(panel);
    KvLogic::setLayoutMarginsAndSpacing(panelLayout, 50, 70, 50, 60, 40);
    panelLayout->addLayout(row1);
    panelLayout->addLayout(row2);
    panelLayout->addStretch();

    // Face recognition and the TV wall are not offered by this client.
    entryOf(HomePageFunction::FaceRecognition)->hide();
    entryOf(HomePageFunction::TvWall)->hide();

    return makeColumn(tr("Common Functions"), QStringLiteral("functionLab"), panel);
}

QLayout* HomePageUI::buildBasicSettingsColumn()
{
    QWidget* panel =
        makePanel(QStringLiteral("basicSettingsWidget"),
                  QStringLiteral("HomePageUI #basicSettingsWidget{ background: %1; border-radius: 20px;}"),
                  QSize(290, 650));

    for (std::size_t i = 0; i < kHomePageSmallEntryCount; ++i) {
        const HomePageEntry& entry = homePageEntries()[kHomePageLargeEntryCount + i];
        auto* btn = new HomePageBasicBtn(translated(entry.entryText),
                                         QString::fromLatin1(entry.entryObjectName), this);
        KvLogic::setMyFixedSize(btn, 250, 54);
        m_basicBtns[i] = btn;
    }

    auto* panelLayout = new QVBoxLayout(panel);
    KvLogic::setLayoutMarginsAndSpacing(panelLayout, 20, 80, 20, 0, 20);
    for (HomePageFunction function : {HomePageFunction::SystemLog, HomePageFunction::RecordSchedule,
                                      HomePageFunction::UserManage, HomePageFunction::AlarmInformation})
        panelLayout->addWidget(entryOf(function));
    panelLayout->addStretch();
    return makeColumn(tr("BasicSettings"), QStringLiteral("basicSettingsLab"), panel);
}

QWidget* HomePageUI::makePanel(const QString& objectName, const QString& sheet, const QSize& size)
{
    auto* panel = new QWidget(this);
    panel->setObjectName(objectName);
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(sheet.arg(SkinMgr::themeColor()));
    KvLogic::setMyFixedSize(panel, size.width(), size.height());
    return panel;
}

QLayout* HomePageUI::makeColumn(const QString& caption, const QString& captionObjectName, QWidget* panel)
{
    auto* label = new QLabel(caption, this);
    label->setObjectName(captionObjectName);
    KvLogic::setMyFixedHeight(label, 22);

    auto* column = new QVBoxLayout;
    KvLogic::setLayoutMarginsAndSpacing(column, 0, 0, 0, 22, 20);
    column->addStretch();
    column->addWidget(label);
    column->addWidget(panel);
    column->addStretch();
    return column;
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
    }
    connect(tabOf(HomePageFunction::LiveView), &HomePageMenuBtn::dragOuted, this,
            &HomePageUI::slots_itemDragouted);
}

HomePageMenuBtn* HomePageUI::tabOf(HomePageFunction function) const
{
    return m_tabBtns[index(function)];
}

QPushButton* HomePageUI::entryOf(HomePageFunction function) const
{
    if (isLargeEntry(function))
        return m_functionBtns[index(function)];
    return m_basicBtns[index(function) - kHomePageLargeEntryCount];
}

const HomePageEntry* HomePageUI::entryOfButton(const QPushButton* btn) const
{
    if (!btn)
        return nullptr;
    for (const HomePageEntry& entry : homePageEntries()) {
        if (btn == tabOf(entry.function) || btn == entryOf(entry.function))
            return &entry;
    }
    return nullptr;
}

const HomePageEntry* HomePageUI::entryOfTab(const HomePageMenuBtn* tab) const
{
    if (!tab)
        return nullptr;
    for (const HomePageEntry& entry : homePageEntries()) {
        if (tab == tabOf(entry.function))
            return &entry;
    }
    return nullptr;
}

HomePageMenuBtn* HomePageUI::tabButton(const QString& objectName, int pageType) const
{
    for (const HomePageEntry& entry : homePageEntries()) {
        if (objectName == QLatin1String(entry.tabObjectName) && (pageType < 0 || pageType == entry.pageType))
            return tabOf(entry.function);
    }
    return nullptr;
}

QPushButton* HomePageUI::entryButton(const QString& objectName) const
{
    for (const HomePageEntry& entry : homePageEntries()) {
        if (objectName == QLatin1String(entry.entryObjectName))
            return entryOf(entry.function);
    }
    return nullptr;
}

bool HomePageUI::checkUserRights(QPushButton* btn)
{
    const HomePageEntry* entry = entryOfButton(btn);
    if (!entry)
        return false;
    LibWebCommMgr* session = kvLibWebCommMgr();
    return isHomePageEntryAllowed(
        *entry, [session](KV::RightOperation right) { return session->getUserFunctionRights(right); },
        session->getUserType());
}

void HomePageUI::showNoPermission()
{
    KvLowerRightCornerMessageBox::success(this, tr("No permission"), tr("Note"), false);
}

void HomePageUI::jumpMainPage()
{
    if (m_pPageStack)
        m_pPageStack->setCurrentIndex(0);
    m_pTabBar->checkedMainTabBtn();
    emit sig_jumpPage();
}

void HomePageUI::jumpPage()
{
    auto* btn = qobject_cast<QPushButton*>(sender());
    if (!checkUserRights(btn)) {
        showNoPermission();
        return;
    }
    const HomePageEntry* entry = entryOfButton(btn);
    if (entry && (entry->function == HomePageFunction::LiveView ||
                  entry->function == HomePageFunction::RemotePlayback))
        showPlayPage(entry->function);
}

void HomePageUI::showPlayPage(HomePageFunction function)
{
    if (!m_pPageStack)
        return;
    const bool live = function == HomePageFunction::LiveView;
    KvPage* page = findPage(live ? KV::PAGE_LIVE_VIEW : KV::PAGE_REMOTE_PLAYBACK);
    if (!page) {
        if (live) {
            page = new LivePage(this);
            page->init(1, 0, nullptr);
            page->setPageType(KV::PAGE_LIVE_VIEW);
        } else {
            page = new KvNvrPlayPage(this);
            page->init(3, 0, nullptr);
            page->setPageType(KV::PAGE_REMOTE_PLAYBACK);
        }
    } else if (live && page->currentTabType() != 1) {
        page->init(1, 0, nullptr);
    }
    kvVideoModel()->isLivePage(live);
    showPage(page, tabOf(function));
    emit sig_jumpPage();
}

void HomePageUI::showPage(KvPage* page, HomePageMenuBtn* tab)
{
    if (m_pPageStack->indexOf(page) < 0)
        m_pPageStack->addWidget(page);
    if (m_pTabBar->findTabBtn(tab) == -1)
        m_pTabBar->insertTabBtn(tab);
    m_pPageStack->setCurrentWidget(page);
    m_pTabBar->checkedTabBtn(tab);
}

void HomePageUI::callWebView()
{
    auto* btn = qobject_cast<QPushButton*>(sender());
    if (!checkUserRights(btn)) {
        showNoPermission();
        return;
    }
    const HomePageEntry* entry = entryOfButton(btn);
    if (entry)
        qCDebug(lcHomePage) << "web page requested: page type" << entry->pageType << "path"
                            << entry->servicePath;
    emit sig_jumpPage();
}

KvPage* HomePageUI::findPage(int pageType) const
{
    if (!m_pPageStack)
        return nullptr;
    for (int i = 0; i < m_pPageStack->count(); ++i) {
        auto* page = qobject_cast<KvPage*>(m_pPageStack->widget(i));
        if (page && page->pageData().pageType == pageType)
            return page;
    }
    return nullptr;
}

KvPage* HomePageUI::pageOfTab(const HomePageMenuBtn* tab) const
{
    const HomePageEntry* entry = entryOfTab(tab);
    // A tab without a page of its own must never reach the home page (type 0).
    if (!entry || entry->pageType == KV::PAGE_HOME)
        return nullptr;
    return findPage(entry->pageType);
}

void HomePageUI::closeMenuBtn()
{
    auto* tab = qobject_cast<HomePageMenuBtn*>(sender());
    jumpMainPage();
    if (KvPage* page = pageOfTab(tab)) {
        m_pPageStack->removeWidget(page);
        page->unInit(nullptr);
        page->deleteLater();
    }
    m_pTabBar->removeTabBtn(tab);
    emit sig_jumpPage();
}

void HomePageUI::slots_itemDragouted()
{
    auto* tab = qobject_cast<HomePageMenuBtn*>(sender());
    if (KvPage* page = pageOfTab(tab))
        emit sig_independentFrame(page, tab);
}

void HomePageUI::detachPage(KvPage* page, HomePageMenuBtn* tab)
{
    if (m_pPageStack && page) {
        const bool wasCurrent = m_pPageStack->currentWidget() == page;
        m_pPageStack->removeWidget(page);
        // The strip falls back to the home tab; the stack must show the home page with it.
        if (wasCurrent)
            m_pPageStack->setCurrentIndex(0);
    }
    m_pTabBar->removeTabBtn(tab);
}

void HomePageUI::onClickedALarmInfoPage()
{
    emit entryOf(HomePageFunction::AlarmInformation)->clicked(false);
}

bool HomePageUI::isAlarmInfoTabCurrent() const
{
    return m_pTabBar->currentTabBtn() == tabOf(HomePageFunction::AlarmInformation);
}

void HomePageUI::setTabBarVisible(bool visible)
{
    m_pTabBar->setVisible(visible);
}

void HomePageUI::loadWebView()
{
    CookieWindow& cookies = cookieWindow();
    if (!cookies.window) {
        cookies.window = new QWidget(nullptr, Qt::FramelessWindowHint);
        cookies.window->setWindowTitle(QStringLiteral("空白页面"));
        cookies.window->resize(0, 0);
        new MyWebWidgets(cookies.window);
    }
    cookies.owner = this;
    cookies.window->show();
    auto* web = cookies.window->findChild<MyWebWidgets*>();
    LibWebCommMgr* session = kvLibWebCommMgr();
    web->SetCookie(QByteArrayLiteral("userToken"), session->getUserToken().toUtf8());
    web->SetCookie(QByteArrayLiteral("language"), session->systemLanguage().toUtf8());
    web->OpenUrl(QStringLiteral("http://127.0.0.1"));
    cookies.window->hide();
}
