/*
 * Opens a device's own web page in a browser window and manages the lifetime of what that needs.
 * ShowConfigPage builds the address with deviceUrl, creates the web profile and the window on
 * first use, then hands the address and credentials to DeviceConfigWindow. The helper deletes
 * itself after a refused address or once its window is destroyed, so it has to be created with new
 * and not used after ShowConfigPage returns false.
 */
#include "CWebPageHelper.h"

#include "platform/kvcommonui/CommonUiLog.h"
#include "platform/kvcommonui/DeviceConfigWindow.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QWebEngineProfile>
#include <QWidget>

CWebPageHelper::CWebPageHelper(const QString& deviceName, QWidget* parent)
    : QObject(parent), m_deviceName(deviceName), m_pParent(parent)
{
}

CWebPageHelper::~CWebPageHelper()
{
    // The window's page must not outlive the profile.
    if (m_pWindow) {
        // Without this, deleting the window would fire its destroyed handler, which emits
        // windowClosed and calls deleteLater on a helper already being destroyed.
        disconnect(m_pWindow, nullptr, this, nullptr);
        delete m_pWindow.data();
    }
}

QWidget* CWebPageHelper::window() const
{
    return m_pWindow.data();
}

QUrl CWebPageHelper::deviceUrl(const QString& ip, int port)
{
    const QString host = ip.trimmed();
    if (host.isEmpty() || port < 0 || port > 65535)
        return QUrl();
    QHostAddress address;
    static const QRegularExpression hostName(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,62})(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,62}))*$"));
    // A failed parse leaves the address null, which later selects the host name as typed.
    // "cam-1.local" passes, while "cam/x" or "user@cam" gives an empty URL.
    if (!address.setAddress(host) && !hostName.match(host).hasMatch())
        return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(address.isNull() ? host : address.toString());
    url.setPort(port == 0 ? 80 : port);
    url.setPath(QStringLiteral("/"));
    return url.isValid() ? url : QUrl();
}

QString CWebPageHelper::acceptLanguage(const QString& language, const QString& country)
{
    static const QRegularExpression code(QStringLiteral("^[A-Za-z]{2,8}$"));
    QString lang = language.trimmed();
    QString region = country.trimmed();
    // "en_US" or "en-US" given as the language.
    const qsizetype split = lang.indexOf(QRegularExpression(QStringLiteral("[-_]")));
    // "en_US" with no country becomes "en" and "US", giving "en-US"; a country passed in wins over
    // the suffix. "zh-Hans-CN" leaves the region "Hans-CN", which fails the pattern below, so the
    // result is just "zh".
    if (split > 0) {
        if (region.isEmpty())
            region = lang.mid(split + 1);
        lang = lang.left(split);
    }
    if (!code.match(lang).hasMatch())
        return QString();
    QString result = lang.toLower();
    if (code.match(region).hasMatch())
        result += QLatin1Char('-') + region.toUpper();
    return result;
}

bool CWebPageHelper::ShowConfigPage(const QString& ip, int port, const QString& userName,
                                    const QString& password, int devType, const QString& language,
                                    const QString& country)
{
    m_url = deviceUrl(ip, port);
    if (m_url.isEmpty()) {
        qCWarning(lcCommonUi) << "device configuration page not opened: not a device address";
        deleteLater();
        return false;
    }
    if (!m_pProfile) {
        m_pProfile = new QWebEngineProfile(this); // no storage name: in memory only
        const QString accept = acceptLanguage(language, country);
        if (!accept.isEmpty())
            m_pProfile->setHttpAcceptLanguage(accept);
    }
    if (!m_pWindow) {
        const QString title = m_deviceName.isEmpty() ? tr("Device Configuration")
                                                     : tr("Device Configuration - %1").arg(m_deviceName);
        m_pWindow = new DeviceConfigWindow(m_pProfile, title, m_pParent);
        m_pWindow->setProperty("devType", devType);
        // The window deletes itself on close, and this fires after its destructor body has removed
        // the page, so the profile owned by the helper can then go.
        connect(m_pWindow, &QObject::destroyed, this, [this] {
            emit windowClosed();
            deleteLater();
        });
    }
    qCInfo(lcCommonUi) << "device configuration page" << m_url.toString() << "type" << devType;
    m_pWindow->open(m_url, userName, password);
    m_pWindow->show();
    m_pWindow->raise();
    return true;
}
