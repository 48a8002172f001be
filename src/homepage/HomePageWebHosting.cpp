#include "homepage/HomePageUI.h"

#include "CWebPageHelper.h"
#include "HomePageMenuBtn.h"
#include "LanguageMgr.h"
#include "LibWebCommMgr.h"
#include "LogMgr.h"
#include "MyWebWidgets.h"
#include "TabBtnWidget.h"
#include "common/KvLogging.h"
#include "dialogs/VideoFileDlg.h"
#include "homepage/HomePageLanguage.h"
#include "homepage/KvWebPage.h"
#include "webbridge/WebViewDataCenter.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace {

// What a page asks for with "openUrl".
constexpr int kOpenFileDialog = 2;
constexpr int kOpenHomeTab = 3;
// How long a language change waits for the cookie store before the pages reload anyway.
constexpr int kCookieWaitMs = 2000;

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

void HomePageUI::openWebPage(KvWebPage*& slot, HomePageMenuBtn* tab, const QByteArray& servicePath,
                             int pageType)
{
    if (!m_pPageStack)
        return;
    if (!slot) {
        slot = new KvWebPage(this, KvWebPage::serviceUrl(servicePath));
        slot->setPageType(KV::PageType(pageType));
    }
    // An open page is only brought forward: it stays where the user left it.
    if (m_pPageStack->indexOf(slot) < 0) {
        m_pPageStack->addWidget(slot);
        m_pTabBar->insertTabBtn(tab);
    }
    m_pTabBar->checkedTabBtn(tab);
    m_pPageStack->setCurrentWidget(slot);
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
    // The pages speak the client's language, the one its own windows are in.
    web->SetCookie(QByteArrayLiteral("language"), LanguageMgr::curCode().toUtf8());
    web->OpenUrl(QStringLiteral("http://127.0.0.1"));
    cookies.window->hide();
}

void HomePageLanguage::setPageLanguage(const QString& code)
{
    CookieWindow& cookies = cookieWindow();
    MyWebWidgets* web = cookies.window ? cookies.window->findChild<MyWebWidgets*>() : nullptr;
    if (!web) {
        // No cookie window (no home page primed the cookies): the store takes it directly.
        QWebEngineProfile::defaultProfile()->cookieStore()->setCookie(
            MyWebWidgets::serviceCookie(QByteArrayLiteral("language"), code.toUtf8()),
            MyWebWidgets::cookieOrigin());
        QTimer::singleShot(kCookieWaitMs, QCoreApplication::instance(),
                           &HomePageLanguage::reloadServicePages);
        return;
    }
    // The pages reload once the store has the new cookie, or after a bounded wait.
    auto* once = new QObject(web);
    auto reload = [once] {
        if (once->property("done").toBool())
            return;
        once->setProperty("done", true);
        once->deleteLater();
        HomePageLanguage::reloadServicePages();
    };
    QObject::connect(web, &MyWebWidgets::cookieStored, once, [reload](const QByteArray& name) {
        if (name == "language")
            reload();
    });
    QTimer::singleShot(kCookieWaitMs, once, reload);
    web->SetCookie(QByteArrayLiteral("language"), code.toUtf8());
}

void HomePageUI::releaseCookieWindow()
{
    CookieWindow& cookies = cookieWindow();
    if (cookies.owner != this)
        return;
    delete cookies.window.data();
    cookies.owner = nullptr;
}

void HomePageUI::showWebPage(const QString& sn, const QJsonObject& jsonObject)
{
    // "height", "width" and "autoClose" are carried by the pages but shape no window.
    const int type = jsonObject.value(QStringLiteral("type")).toInt(0);
    if (type == kOpenFileDialog)
        openVideoFileDialog(sn, jsonObject.value(QStringLiteral("url")).toString());
    else if (type == kOpenHomeTab &&
             jsonObject.value(QStringLiteral("title")).toString() == QLatin1String("systemSet"))
        openSettingFromPage();
}

void HomePageUI::openVideoFileDialog(const QString& sn, const QString& url)
{
    if (m_pVideoFileDlg) {
        LogMgr::logInfo(QStringLiteral("showWebPage(type=2), page has open"));
        // Asked for again: brought to the front rather than left behind the asking window.
        m_pVideoFileDlg->raise();
        m_pVideoFileDlg->activateWindow();
        return;
    }
    m_pVideoFileDlg = new VideoFileDlg(url, this);
    connect(m_pVideoFileDlg, &VideoFileDlg::emitOnClose, this, [this, sn] { onVideoFileDialogClosed(sn); });
    m_pVideoFileDlg->show();
}

void HomePageUI::onVideoFileDialogClosed(const QString& sn)
{
    // The dialog's close button is still handling its click.
    if (m_pVideoFileDlg)
        m_pVideoFileDlg->deleteLater();
    m_pVideoFileDlg = nullptr;
    const QJsonObject answer{{QStringLiteral("action"), QStringLiteral("notify_dlg_close")}};
    WebViewDataCenter::instance()->HostResponse(
        QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)), sn);
}

void HomePageUI::openSettingFromPage()
{
    const HomePageEntry& setting = homePageEntry(HomePageFunction::Setting);
    if (!isAllowed(setting)) {
        showNoPermission();
        return;
    }
    // The page's "url" is not used: an open settings page keeps its address.
    showWebEntry(setting);
}

void HomePageUI::showWebConfigPage(const QString& ip, int port, const QString& usrName, const QString& psw,
                                   int devType, const QString& language, const QString& deviceName,
                                   const QString& strCountry)
{
    // The helper owns its window and goes with it (or at once when it cannot open one).
    auto* helper = new CWebPageHelper(deviceName, this);
    helper->ShowConfigPage(ip, port, usrName, psw, devType, language, strCountry);
}
