#pragma once

#include "KvCommonUIGlobal.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QNetworkCookie>
#include <QUrl>
#include <QWidget>

class QWebEngineView;

// Puts the client's session into the web engine: SetCookie stores a cookie of the local
// service in the process-wide default profile, so that every web view of the process
// sends it with its requests to the service.
//
// The cookie is host-only for 127.0.0.1 (no domain attribute), for the path "/",
// HttpOnly (page scripts cannot read it), SameSite Strict, and lives for the session.
// Cookies do not depend on the port, so one cookie serves every port of the address.
// A cookie that the store refuses or drops is reported in the log (by name only).
//
// OpenUrl loads an address of the local service in the widget's own view. The bare
// loopback address (no port) means the local service, so its port is filled in; other
// hosts are refused, which keeps the session cookie away from any other server.
class KVCOMMONUI_EXPORT MyWebWidgets : public QWidget
{
    Q_OBJECT
public:
    explicit MyWebWidgets(QWidget* parent = nullptr);
    ~MyWebWidgets() override;

    // False when the name is not a valid cookie name or the value would break the header.
    bool SetCookie(const QByteArray& name, const QByteArray& value);
    // False when the address is not one of the local service.
    bool OpenUrl(const QString& url);

    QWebEngineView* view() const { return m_pView; }

    // The cookie that SetCookie stores (name and value checked by the caller).
    static QNetworkCookie serviceCookie(const QByteArray& name, const QByteArray& value);
    // The origin the cookies belong to: http://127.0.0.1/.
    static QUrl cookieOrigin();
    // The address OpenUrl loads for url, or an empty QUrl when it refuses it.
    static QUrl serviceAddress(const QString& url, int servicePort);
    static bool isValidCookieName(const QByteArray& name);
    static bool isValidCookieValue(const QByteArray& value);

signals:
    // The store confirmed the cookie (name only).
    void cookieStored(const QByteArray& name);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void onCookieRemoved(const QNetworkCookie& removed);

    QWebEngineView* m_pView = nullptr;
    QHash<QByteArray, QByteArray> m_stored; // cookies the store confirmed: name -> value
    // A cookie set again while the store held (or was about to hold) it: the store reports
    // the replaced one as removed, which is no loss.
    struct Replacement
    {
        int removals = 0;
        QDeadlineTimer deadline;
    };
    QHash<QByteArray, Replacement> m_replacing;
    QHash<QByteArray, int> m_pending; // sets the store has not confirmed yet
};
