/*
 * Catches the address meant for a new window, hands it to the system browser and refuses to load
 * it here.
 */
#include "webbridge/ExternalWindowPage.h"

#include "webbridge/WebOrigin.h"

#include <QWebEngineSettings>

ExternalWindowPage::ExternalWindowPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
{
    settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
}

bool ExternalWindowPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    Q_UNUSED(type)
    if (isMainFrame && !m_bHandled) {
        // deleteLater() acts only once control is back in the event loop; until then the flag
        // keeps a further navigation from opening the browser again.
        m_bHandled = true;
        WebOrigin::openInSystemBrowser(url);
        deleteLater();
    }
    return false;
}

#include "moc_ExternalWindowPage.cpp"
