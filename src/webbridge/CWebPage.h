#pragma once

#include <QString>
#include <QWebEnginePage>

class QWebEngineDownloadRequest;

// The download folder of the process: empty at start (downloads ask the user), set only
// by CWebComm::SetDownloadPath. GUI thread only; not stored.
extern QString g_webDownloadPath;

// The page of a container. It keeps the page on the local service: a navigation of the
// main frame to another origin, or a new window, has its http/https address opened in
// the system browser instead and the page stays where it is; scripted windows are off
// and every feature permission request (camera, microphone, location, notifications,
// screen capture, ...) is denied. Addresses the host loads itself are not restricted;
// the bridge object answers only the local service's origin.
class CWebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit CWebPage(QObject* parent = nullptr);

public slots:
    void DownloadRequested(QWebEngineDownloadRequest* download);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    void denyFeature(const QUrl& securityOrigin, Feature feature);
};
