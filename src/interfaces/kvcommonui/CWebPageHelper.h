#pragma once

#include "KvCommonUIGlobal.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

class QWebEngineProfile;
class QWidget;
class DeviceConfigWindow;

// Opens a device's own web page in a window of its own. The helper owns the window and
// deletes itself (with the window) when the window is closed.
//
// The page is loaded from http://<ip>:<port>/ (port 0 means 80) in a private, in-memory
// profile, so the device's cookies stay apart from the local service's session and die
// with the window. The device's user name and password answer the device's HTTP login
// (only for that host and port, and only once, so wrong credentials do not loop); they
// are never put into the address and never logged. The language and country become the
// profile's preferred language ("en-US"). The device type is kept for the window title.
class KVCOMMONUI_EXPORT CWebPageHelper : public QObject
{
    Q_OBJECT
public:
    CWebPageHelper(const QString& deviceName, QWidget* parent);
    ~CWebPageHelper() override;

    // False (and the helper goes) when ip or port cannot make a device address.
    bool ShowConfigPage(const QString& ip, int port, const QString& userName, const QString& password,
                        int devType, const QString& language, const QString& country);

    QWidget* window() const;
    QUrl pageUrl() const { return m_url; }

    // http://ip:port/ for a device, or an empty QUrl when ip is not a plain host.
    static QUrl deviceUrl(const QString& ip, int port);
    // An Accept-Language value from the language and country codes ("en", "US" -> "en-US").
    static QString acceptLanguage(const QString& language, const QString& country);

signals:
    void windowClosed();

private:
    QString m_deviceName;
    QPointer<QWidget> m_pParent;
    QPointer<DeviceConfigWindow> m_pWindow;
    QWebEngineProfile* m_pProfile = nullptr;
    QUrl m_url;
};
