/*
 * Sets up everything the client benchmarks run against, all below one scratch folder: the service
 * in "service", the client's data in "client", and separate homes for the client and the bare
 * program. prepareEnvironment() comes before the application object, setApplicationNames() right
 * after it, then prepare(), which needs both. The arguments, environments and session input for
 * the two programs are built on request from that state, and those that name the port or page
 * address need the service started first.
 */
#include "ClientSetup.h"

#include "AppdataPath.h"
#include "BenchEnvironment.h"
#include "ParamsMgr.h"
#include "host/HostApplication.h"
#include "host/HostDataDir.h"
#include "login/SavedLogins.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

ClientSetup::ClientSetup(const QString& scratch)
    : m_scratch(scratch), m_clientDir(QDir(scratch).absoluteFilePath(QStringLiteral("client")))
{
}

void ClientSetup::prepareEnvironment() const
{
    HostDataDir::prepareEnvironment(m_clientDir);
}

void ClientSetup::setApplicationNames(QCoreApplication& app)
{
    app.setOrganizationName(QLatin1String(HostApplication::kOrganizationName));
    app.setApplicationName(QLatin1String(HostApplication::kApplicationName));
}

bool ClientSetup::startService(QString* error, const QStringList& serviceArguments)
{
    // The administrator is created only once the service has started; a failure of either step is
    // reported through the service's own error text.
    if (!m_service.start(QDir(m_scratch).absoluteFilePath(QStringLiteral("service")), 60000,
                         serviceArguments) ||
        !m_service.createAdministrator(QLatin1String(kUser), QLatin1String(kPassword))) {
        *error = m_service.errorString();
        return false;
    }
    return true;
}

bool ClientSetup::prepare(QString* error, const QStringList& serviceArguments)
{
    if (!startService(error, serviceArguments))
        return false;
    if (!HostDataDir::apply(m_clientDir, error))
        return false;
    // What the login dialog left behind after a login with both boxes ticked.
    SavedLogins logins;
    logins.passwords.insert(QLatin1String(kUser), QLatin1String(kPassword));
    logins.lastUser = QLatin1String(kUser);
    logins.lastPassword = QLatin1String(kPassword);
    if (!saveSavedLogins(AppdataPath::GetPath(), logins)) {
        *error = QStringLiteral("the saved login could not be written");
        return false;
    }
    ParamsMgr::setRememberPsw(true);
    ParamsMgr::setAutoLogin(true);
    // A default QSettings picks its file by the application's organization and name, so
    // setApplicationNames() must have run or these keys land where kvclient does not look.
    QSettings settings;
    settings.setValue(QStringLiteral("normal/last_user"), QLatin1String(kUser));
    settings.setValue(QStringLiteral("normal/history_users"), historyUsersText({QLatin1String(kUser)}));
    // Written out now because kvclient reads the settings from another process.
    settings.sync();
    if (!ParamsMgr::isAutoLogin()) {
        *error = QStringLiteral("the automatic login could not be set");
        return false;
    }
    return true;
}

QString ClientSetup::clientProgram() const
{
    return BenchEnvironment::programPath(QStringLiteral("kvclient"));
}

QStringList ClientSetup::clientArguments() const
{
    return {QStringLiteral("--port"),     QString::number(m_service.port()),
            QStringLiteral("--data-dir"), m_clientDir,
            QStringLiteral("--lang"),     QStringLiteral("en")};
}

QProcessEnvironment ClientSetup::clientEnvironment() const
{
    QProcessEnvironment environment =
        BenchEnvironment::childEnvironment(QDir(m_scratch).absoluteFilePath(QStringLiteral("client-home")));
    // The benchmarks wait for the host's "main window shown"; the caller's rules must not
    // turn it off.
    QString rules = environment.value(QStringLiteral("QT_LOGGING_RULES"));
    // Qt lets the last matching rule win, so ours goes at the end: "kv.*=false" becomes
    // "kv.*=false;kv.host.info=true".
    rules += (rules.isEmpty() ? QString() : QStringLiteral(";")) + QStringLiteral("kv.host.info=true");
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
    return environment;
}

QString ClientSetup::bareProgram() const
{
    return BenchEnvironment::programPath(QStringLiteral("kv_bare_webview"));
}

QStringList ClientSetup::bareArguments() const
{
    return {QStringLiteral("--url"),
            m_service.url(QStringLiteral("/web/static/#/deviceGroupManage")).toString(),
            QStringLiteral("--token-stdin")};
}

QProcessEnvironment ClientSetup::bareEnvironment() const
{
    return BenchEnvironment::childEnvironment(QDir(m_scratch).absoluteFilePath(QStringLiteral("bare-home")));
}

QByteArray ClientSetup::bareInput()
{
    // Each call logs in anew. The newline ends the one line that the bare program reads; with an
    // empty result it sets no cookie and loads the page without a session.
    const QString token = m_service.login(QLatin1String(kUser), QLatin1String(kPassword));
    return token.isEmpty() ? QByteArray() : token.toUtf8() + '\n';
}

// Reads the whole log on each call; a log that cannot be opened gives an empty list, just like one
// without recent lines.
QList<QPair<QDateTime, QString>> ClientSetup::logSince(const QDateTime& since) const
{
    QList<QPair<QDateTime, QString>> lines;
    QFile file(QDir(m_clientDir).absoluteFilePath(QStringLiteral("logs/kvclient.log")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        const QDateTime time = QDateTime::fromString(line.left(space), Qt::ISODateWithMs);
        // Lines that do not begin with an ISO time, such as the rest of a multi-line message, are
        // dropped.
        if (time.isValid() && time >= since)
            lines.append({time, line.mid(space + 1)});
    }
    return lines;
}
