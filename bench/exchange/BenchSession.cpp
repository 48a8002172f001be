#include "BenchSession.h"

#include "BenchPages.h"
#include "homepage/HomePageUI.h"
#include "homepage/KvWebPage.h"
#include "webbridge/MyWebEngineView.h"

#include "LibWebCommMgr.h"
#include <QPushButton>

#include <cstdio>

namespace {

const QString kAdmin = QStringLiteral("admin");
const QString kAdminPassword = QStringLiteral("Admin@123");

} // namespace

BenchSession::BenchSession() = default;

BenchSession::~BenchSession()
{
    // The home page goes first: its pages hold the relay's connections and the session.
    m_home.reset();
    // The logout comes before the service is destroyed, while there is still one to log out from.
    kvLibWebCommMgr()->logout();
    m_service.reset();
}

bool BenchSession::start()
{
    m_service = std::make_unique<ServiceFixture>();
    if (!m_service->isRunning()) {
        std::fputs("the local service did not start\n", stderr);
        return false;
    }
    // The login below uses this account, so it has to exist first.
    if (!m_service->createSuperUser(kAdmin, kAdminPassword)) {
        std::fputs("the super administrator could not be created\n", stderr);
        return false;
    }
    QString message;
    if (kvLibWebCommMgr()->userLogin(kAdmin, kAdminPassword, message) != LibWebCommMgr::LOGIN_SUCCESS) {
        std::fputs("the login failed\n", stderr);
        return false;
    }
    m_token = kvLibWebCommMgr()->getUserToken();
    return !m_token.isEmpty();
}

HomePageUI* BenchSession::homePage()
{
    if (!m_home)
        m_home = std::make_unique<HomePageUI>(nullptr);
    return m_home.get();
}

QString BenchSession::serviceUrl(const QString& path) const
{
    return m_service->url(path).toString();
}

QWebEnginePage* BenchSession::openDevicePage()
{
    HomePageUI* home = homePage();
    home->resize(1280, 800);
    home->show();
    home->entryButton(QStringLiteral("deviceManageBtn"))->click();
    // Null both when no such page is found and when it is not a KvWebPage.
    auto* page = qobject_cast<KvWebPage*>(home->findPage(KV::PAGE_DEVICE_MANAGE));
    if (!page) {
        std::fputs("the device page did not open\n", stderr);
        return nullptr;
    }
    QWebEnginePage* engine = page->webWidgets().webView()->page();
    // The empty QUrl makes waitLoaded start nothing and only wait for the load already under way;
    // a page that is no longer loading skips the wait.
    if (page->webWidgets().isLoading() && !BenchPages::waitLoaded(engine, QUrl(), 20000)) {
        std::fputs("the device page did not load\n", stderr);
        return nullptr;
    }
    return engine;
}

bool BenchSession::showBarePage(QWebEnginePage* page, const QString& script, bool channel) const
{
    // Relative names in the page resolve against this base, so qwebchannel.js is fetched as
    // /web/static/qwebchannel.js.
    return BenchPages::setHtmlAndWait(page, BenchPages::bareHtml(script, channel),
                                      QUrl(serviceUrl(QStringLiteral("/web/static/"))), 20000);
}
