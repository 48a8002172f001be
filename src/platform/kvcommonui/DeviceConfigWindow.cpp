/*
 * Shows one device page in a web view and answers the device's login request with the credentials
 * given to open. Each open stores the address and credentials and starts the load; when the page
 * asks for authentication, answerLogin compares the request with that stored address. Closing the
 * window deletes it, and the view and page go with it.
 */
#include "platform/kvcommonui/DeviceConfigWindow.h"

#include "SkinMgr.h"
#include "WindowPlacement.h"
#include "platform/kvcommonui/CommonUiLog.h"

#include <QAuthenticator>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

DeviceConfigWindow::DeviceConfigWindow(QWebEngineProfile* profile, const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("deviceConfigWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    resize(1280, 800);

    m_pView = new QWebEngineView(this);
    // The view is the page's parent, so deleting the view in the destructor deletes the page too.
    auto* page = new QWebEnginePage(profile, m_pView);
    page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // A device page gets no camera, microphone, location or screen.
    connect(page, &QWebEnginePage::featurePermissionRequested, page,
            [page](const QUrl& origin, QWebEnginePage::Feature feature) {
                page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
    connect(page, &QWebEnginePage::authenticationRequired, this, &DeviceConfigWindow::answerLogin);
    m_pView->setPage(page);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pView);
    WindowPlacement::addBorder(this, SkinMgr::dlgBorderColor());
}

void DeviceConfigWindow::showEvent(QShowEvent* e)
{
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. Placing only once keeps the position the user has moved the window to.
    if (!m_bPlaced && !e->spontaneous()) {
        m_bPlaced = true;
        WindowPlacement::placeOverMainWindow(this);
    }
    QWidget::showEvent(e);
}

DeviceConfigWindow::~DeviceConfigWindow()
{
    // The credentials are held only while the window is open.
    m_password.fill(QLatin1Char('\0'));
    // The page must go before the profile that its helper owns.
    delete m_pView;
}

void DeviceConfigWindow::open(const QUrl& url, const QString& userName, const QString& password)
{
    m_url = url;
    m_userName = userName;
    m_password = password;
    // Every open allows one new login answer, also when the window is reused.
    m_bCredentialsUsed = false;
    m_pView->load(url);
}

void DeviceConfigWindow::answerLogin(const QUrl& requestUrl, QAuthenticator* authenticator)
{
    const bool sameDevice = requestUrl.scheme() == m_url.scheme() && requestUrl.host() == m_url.host() &&
                            requestUrl.port(80) == m_url.port(80);
    // A second request after an answer usually means the device rejected the credentials; sending
    // the same ones again could repeat without end.
    if (!sameDevice || m_bCredentialsUsed || m_userName.isEmpty()) {
        // Cancelling shows the device's own refusal page; the user can close the window.
        qCInfo(lcCommonUi) << "device login not answered for" << requestUrl.host();
        *authenticator = QAuthenticator();
        return;
    }
    m_bCredentialsUsed = true;
    authenticator->setUser(m_userName);
    authenticator->setPassword(m_password);
}
