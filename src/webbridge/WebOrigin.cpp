/*
 * Sorts addresses by the parts of a parsed QUrl, with the page test built on the origin test. The
 * one-argument forms ask for the configured port at every call and keep no copy. Opening an
 * address passes the browser test first and then uses a replaceable opener, the only state here.
 */
#include "webbridge/WebOrigin.h"

#include "ParamsMgr.h"
#include "common/KvLogging.h"

#include <QDesktopServices>

namespace WebOrigin {

namespace {

BrowserOpener& browserOpener()
{
    static BrowserOpener opener;
    return opener;
}

} // namespace

bool isServiceOrigin(const QUrl& url, int servicePort)
{
    // Without the port check, an address that names port 0 would match a service port of 0.
    if (!url.isValid() || servicePort <= 0)
        return false;
    return url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1") &&
           url.port(80) == servicePort;
}

bool isServiceOrigin(const QUrl& url)
{
    return isServiceOrigin(url, ParamsMgr::g5rServerPort());
}

bool isServicePage(const QUrl& url, int servicePort)
{
    if (!isServiceOrigin(url, servicePort) || !url.userInfo().isEmpty())
        return false;
    // Encoded, so that "%2e%2e" or "%2F" never reads as the shell's path.
    const QString path = url.path(QUrl::FullyEncoded);
    return path == QLatin1String("/web/static/") || path == QLatin1String("/web/static/index.html");
}

bool isServicePage(const QUrl& url)
{
    return isServicePage(url, ParamsMgr::g5rServerPort());
}

bool isBrowserAddress(const QUrl& url)
{
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString originForLog(const QUrl& url)
{
    if (url.host().isEmpty())
        return url.scheme() + QLatin1Char(':');
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

bool openInSystemBrowser(const QUrl& url)
{
    if (!isBrowserAddress(url)) {
        qCDebug(lcWebBridge) << "Refused to open an address that is not http or https:" << originForLog(url);
        return false;
    }
    // An empty std::function tests false, which selects the desktop's own browser.
    const bool opened = browserOpener() ? browserOpener()(url) : QDesktopServices::openUrl(url);
    if (!opened)
        qCDebug(lcWebBridge) << "Failed to open URL: " << originForLog(url);
    return opened;
}

void setBrowserOpener(BrowserOpener opener)
{
    browserOpener() = std::move(opener);
}

} // namespace WebOrigin
