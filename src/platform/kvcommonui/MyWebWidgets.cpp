/*
 * Hosts a web view that loads pages of the local service only, and puts cookies for that service
 * into the default web profile, which the view shares. SetCookie() checks the cookie, hands it to
 * the asynchronous store and watches for the answer; a confirmed cookie is remembered in m_stored
 * and announced with cookieStored. onCookieRemoved() compares later removals with that record,
 * using m_pending and m_replacing to tell a replacement from a real loss. OpenUrl() loads an
 * address only after serviceAddress() has accepted and completed it.
 */
#include "MyWebWidgets.h"

#include "ParamsMgr.h"
#include "platform/kvcommonui/CommonUiLog.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

constexpr int kStoreConfirmMs = 3000;
const QString kLoopback = QStringLiteral("127.0.0.1");

// Not symmetric: a is what the store reports, and only its domain is checked, since the store may
// fill in a domain that the cookie in b was built without.
bool sameCookie(const QNetworkCookie& a, const QNetworkCookie& b)
{
    return a.name() == b.name() && a.path() == b.path() &&
           (a.domain().isEmpty() || a.domain() == kLoopback || a.domain() == QLatin1Char('.') + kLoopback);
}

} // namespace

MyWebWidgets::MyWebWidgets(QWidget* parent) : QWidget(parent)
{
    m_pView = new QWebEngineView(QWebEngineProfile::defaultProfile(), this);
    m_pView->setGeometry(rect());
    connect(QWebEngineProfile::defaultProfile()->cookieStore(), &QWebEngineCookieStore::cookieRemoved, this,
            &MyWebWidgets::onCookieRemoved);
}

void MyWebWidgets::onCookieRemoved(const QNetworkCookie& removed)
{
    // Removals of cookies that were never confirmed through SetCookie() are ignored.
    const auto it = m_stored.constFind(removed.name());
    if (it == m_stored.cend() || !sameCookie(removed, serviceCookie(it.key(), it.value())))
        return;
    if (const auto replacing = m_replacing.find(removed.name()); replacing != m_replacing.end()) {
        // Read before the erase below, which invalidates the iterator. A removal counts as part of
        // a replacement only until the deadline.
        const bool expected = !replacing->deadline.hasExpired();
        if (--replacing->removals <= 0 || !expected)
            m_replacing.erase(replacing);
        if (expected)
            return;
    }
    // A late removal of an older value must not drop the record of the newer one.
    if (it.value() != removed.value())
        return;
    qCWarning(lcCommonUi) << "cookie" << removed.name() << "was removed from the store";
    m_stored.remove(removed.name());
}

MyWebWidgets::~MyWebWidgets() = default;

QUrl MyWebWidgets::cookieOrigin()
{
    return QUrl(QStringLiteral("http://127.0.0.1/"));
}

// Accepts names like session_id; an empty name, "a b" and "a=b" are refused.
bool MyWebWidgets::isValidCookieName(const QByteArray& name)
{
    if (name.isEmpty())
        return false;
    // A token as HTTP defines it: visible ASCII without separators.
    static const QByteArray separators("()<>@,;:\\\"/[]?={} \t");
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f || separators.contains(c))
            return false;
    }
    return true;
}

// Unlike a name, a value may be empty and may contain "=", so "YWJj==" passes while "a;b" does
// not.
bool MyWebWidgets::isValidCookieValue(const QByteArray& value)
{
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x21 || u >= 0x7f || c == '"' || c == ',' || c == ';' || c == '\\')
            return false;
    }
    return true;
}

// Also used by onCookieRemoved() to rebuild a cookie for comparison, so the path set here must
// stay the one that was stored. No expiry date is set, which makes it a session cookie.
QNetworkCookie MyWebWidgets::serviceCookie(const QByteArray& name, const QByteArray& value)
{
    QNetworkCookie cookie(name, value);
    // No domain: host-only for the address the cookie is stored for.
    cookie.setPath(QStringLiteral("/"));
    cookie.setHttpOnly(true);
    cookie.setSecure(false); // the local service speaks plain HTTP on the loopback address
    cookie.setSameSitePolicy(QNetworkCookie::SameSite::Strict);
    return cookie;
}

// True means only that the cookie was handed to the store; cookieStored reports its arrival.
bool MyWebWidgets::SetCookie(const QByteArray& name, const QByteArray& value)
{
    if (!isValidCookieName(name) || !isValidCookieValue(value)) {
        qCWarning(lcCommonUi) << "cookie" << name.left(64)
                              << "refused: name or value not allowed in a cookie";
        return false;
    }
    QWebEngineCookieStore* store = QWebEngineProfile::defaultProfile()->cookieStore();
    const QNetworkCookie cookie = serviceCookie(name, value);

    // The store answers asynchronously; watch it to report a cookie that never arrives
    // or is dropped later.
    auto* watch = new QObject(this);
    auto stored = std::make_shared<bool>(false);
    connect(store, &QWebEngineCookieStore::cookieAdded, watch,
            [this, cookie, stored](const QNetworkCookie& added) {
                if (!*stored && sameCookie(added, cookie) && added.value() == cookie.value()) {
                    *stored = true;
                    // Each call lowers the pending count once: here on arrival, or in the timer
                    // when nothing arrived.
                    --m_pending[cookie.name()];
                    m_stored.insert(cookie.name(), cookie.value());
                    emit cookieStored(cookie.name());
                }
            });
    QTimer::singleShot(kStoreConfirmMs, watch, [this, watch, stored, name = cookie.name()] {
        if (!*stored) {
            --m_pending[name];
            qCWarning(lcCommonUi) << "cookie" << name << "was not taken by the cookie store";
        }
        watch->deleteLater();
    });
    // Setting a cookie again replaces the stored one, and the store reports the old one as
    // removed (before or after the new one arrives): that one removal is ours, not a loss.
    if (m_stored.contains(cookie.name()) || m_pending.value(cookie.name()) > 0) {
        Replacement& replacement = m_replacing[cookie.name()];
        ++replacement.removals;
        replacement.deadline = QDeadlineTimer(kStoreConfirmMs);
    }
    // Raised after the check above, so that this call does not take itself for an earlier one, and
    // before setCookie(), so that the answer finds it counted.
    ++m_pending[cookie.name()];
    store->setCookie(cookie, cookieOrigin());
    return true;
}

QUrl MyWebWidgets::serviceAddress(const QString& url, int servicePort)
{
    QUrl address = QUrl::fromUserInput(url.trimmed());
    if (!address.isValid() || address.scheme() != QLatin1String("http"))
        return QUrl();
    const QHostAddress host(address.host());
    if (host != QHostAddress(QHostAddress::LocalHost))
        return QUrl();
    if (address.port() == -1) {
        if (servicePort <= 0 || servicePort > 65535)
            return QUrl();
        address.setPort(servicePort);
    }
    if (address.path().isEmpty())
        address.setPath(QStringLiteral("/"));
    return address;
}

bool MyWebWidgets::OpenUrl(const QString& url)
{
    const QUrl address = serviceAddress(url, kvParamsMgr()->g5rServerPort());
    if (address.isEmpty()) {
        qCWarning(lcCommonUi) << "not an address of the local service, not opened";
        return false;
    }
    m_pView->load(address);
    return true;
}

void MyWebWidgets::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The view is in no layout, so it has to follow the widget's size by hand.
    m_pView->setGeometry(rect());
}
