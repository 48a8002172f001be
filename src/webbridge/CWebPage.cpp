/*
 * Holds a page on the local service and deals with what it tries to reach beyond it. Main-frame
 * navigations to other origins go to the system browser, new windows become an ExternalWindowPage
 * that does the same with its address, and permission requests are denied. Downloads are carried
 * out: the target comes from g_webDownloadPath or from the user, and a tip naming it goes out
 * through WebViewDataCenter.
 */
#include "webbridge/CWebPage.h"

#include "common/KvLogging.h"
#include "webbridge/ExternalWindowPage.h"
#include "webbridge/HostCommand.h"
#include "webbridge/WebOrigin.h"
#include "webbridge/WebViewDataCenter.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineSettings>
#include <QWidget>

// Read anew for each download, so a change counts from the next request and leaves accepted ones
// where they are.
QString g_webDownloadPath;

namespace {

// The download address for a log line, without user data or query.
QString downloadUrlForLog(const QUrl& url)
{
    // User info, query and fragment can carry credentials; scheme, host and path are enough to
    // tell downloads apart.
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// The save path the user chooses; empty when cancelled.
QString askSavePath(const QString& proposedName)
{
    QWidget owner;
    return QFileDialog::getSaveFileName(&owner, QString(),
                                        QDir::homePath() + QLatin1Char('/') + proposedName);
}

} // namespace

CWebPage::CWebPage(QObject* parent) : QWebEnginePage(parent)
{
    // Stops scripts from opening windows without a user action; a link the user opens in a new
    // window still arrives at createWindow.
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // Otherwise a file or link dropped on the view would replace the page.
    settings()->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    connect(this, &QWebEnginePage::featurePermissionRequested, this, &CWebPage::denyFeature);
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
}

void CWebPage::DownloadRequested(QWebEngineDownloadRequest* download)
{
    qCDebug(lcWebBridge) << "Download requested:" << downloadUrlForLog(download->url());
    // Only a name: the folder is the user's or the download folder's, never the server's.
    const QString suggested = download->suggestedFileName();
    // fileName() keeps only what follows the last separator: "x/../../list.csv" becomes
    // "list.csv". An empty suggestion falls back to the request's own file name.
    const QString proposedName =
        QFileInfo(suggested.isEmpty() ? download->downloadFileName() : suggested).fileName();
    if (download->state() != QWebEngineDownloadRequest::DownloadRequested) {
        // Another container took the request already: no second question to the user.
        qCDebug(lcWebBridge) << "Download request rejected. Error: " << download->interruptReasonString();
        return;
    }
    QPointer<QWebEngineDownloadRequest> request(download); // the dialog runs an event loop
    const QString target = g_webDownloadPath.isEmpty() ? askSavePath(proposedName)
                                                       : g_webDownloadPath + QLatin1Char('/') + proposedName;
    // If the request was deleted while the dialog was open, download points to a dead object and
    // must not be touched, not even to cancel it.
    if (!request)
        return;
    // Asked a second time because the state may have changed while the user was choosing.
    if (download->state() != QWebEngineDownloadRequest::DownloadRequested) {
        qCDebug(lcWebBridge) << "Download request rejected. Error: " << download->interruptReasonString();
        return;
    }
    if (target.isEmpty()) {
        qCDebug(lcWebBridge) << "Download cancelled: no file chosen.";
        download->cancel();
        return;
    }
    const QFileInfo targetFile(target);
    // Folder and name have to be set before accept(); Qt does not take them once the download has
    // started.
    download->setDownloadDirectory(targetFile.absolutePath());
    download->setDownloadFileName(targetFile.fileName());
    qCDebug(lcWebBridge) << "Download accepted. Starting download...";
    download->accept();
    WebViewDataCenter::instance()->NotifyInfoCenter(HostCommand::showTip(QDir::toNativeSeparators(target)));
}

bool CWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // Frames inside a page have no bridge; what the host loads itself is its own choice.
    if (!isMainFrame || type == NavigationTypeTyped || type == NavigationTypeReload)
        return true;
    // A link to another origin comes here as a clicked link in the main frame, fails this test,
    // goes to the browser, and the false below keeps the current page.
    if (WebOrigin::isServiceOrigin(url))
        return true;
    qCDebug(lcWebBridge) << "Navigation away from the local service refused:" << WebOrigin::originForLog(url);
    WebOrigin::openInSystemBrowser(url);
    return false;
}

QWebEnginePage* CWebPage::createWindow(WebWindowType type)
{
    Q_UNUSED(type)
    return new ExternalWindowPage(profile(), this);
}

void CWebPage::denyFeature(const QUrl& securityOrigin, Feature feature)
{
    qCDebug(lcWebBridge) << "Feature permission denied:" << feature << "for"
                         << WebOrigin::originForLog(securityOrigin);
    // The request is answered and not just ignored, so that the page's script can go on with its
    // own handling of a denial.
    setFeaturePermission(securityOrigin, feature, PermissionDeniedByUser);
}

#include "moc_CWebPage.cpp"
