#pragma once

#include <QWebEnginePage>

// Stands in for a window that a page asked to open: it never shows anything. The first
// address it is asked to load goes to the system browser (http/https only), and the
// stand-in then goes away.
class ExternalWindowPage : public QWebEnginePage
{
    Q_OBJECT
public:
    ExternalWindowPage(QWebEngineProfile* profile, QObject* parent);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    bool m_bHandled = false;
};
