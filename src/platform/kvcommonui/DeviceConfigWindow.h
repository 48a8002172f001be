#pragma once

#include <QUrl>
#include <QWidget>

class QWebEngineProfile;
class QWebEngineView;
class QAuthenticator;

// The window of a device's own web page (see CWebPageHelper). It opens centred on the
// main window, no larger than that screen, with a 1-pixel border in the skin's colours.
class DeviceConfigWindow : public QWidget
{
    Q_OBJECT
public:
    DeviceConfigWindow(QWebEngineProfile* profile, const QString& title, QWidget* parent);
    ~DeviceConfigWindow() override;

    void open(const QUrl& url, const QString& userName, const QString& password);
    QWebEngineView* view() const { return m_pView; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void answerLogin(const QUrl& requestUrl, QAuthenticator* authenticator);

    QWebEngineView* m_pView = nullptr;
    QUrl m_url;
    QString m_userName;
    QString m_password;
    bool m_bCredentialsUsed = false;
    bool m_bPlaced = false;
};
