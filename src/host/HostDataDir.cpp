#include "host/HostDataDir.h"

#include "AppdataPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QWebEngineProfile>

namespace {

bool makePrivateFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        return false;
    // Saved logins and logs live here: only the owner may read them.
    return QFile::setPermissions(path,
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

QString HostDataDir::settingsPath(const QString& dir)
{
    return QDir(dir).filePath(QStringLiteral("settings"));
}

QString HostDataDir::webEnginePath(const QString& dir)
{
    return QDir(dir).filePath(QStringLiteral("webengine"));
}

void HostDataDir::prepareEnvironment(const QString& dir)
{
#ifdef Q_OS_WIN
    Q_UNUSED(dir);
#else
    if (dir.isEmpty())
        return;
    const QDir xdg(QDir(dir).absoluteFilePath(QStringLiteral("xdg")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(xdg.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(xdg.filePath(QStringLiteral("data"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(xdg.filePath(QStringLiteral("cache"))));
#endif
}

bool HostDataDir::apply(const QString& dir, QString* error)
{
    const QString root = QDir::cleanPath(QDir(dir).absolutePath());
    if (!makePrivateFolder(root)) {
        if (error)
            *error = QCoreApplication::translate("HostDataDir", "The data folder \"%1\" cannot be created.")
                         .arg(root);
        return false;
    }
    AppdataPath::setOverridePath(root);

    // QSettings() without arguments uses the default format; INI files below the folder
    // on every system, instead of the registry on Windows.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsPath(root));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, settingsPath(root));
#ifndef Q_OS_WIN
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsPath(root));
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, settingsPath(root));
#endif
    return true;
}

void HostDataDir::applyToWebEngine(const QString& dir)
{
    const QString root = QDir::cleanPath(QDir(dir).absolutePath());
    // The default profile is off the record (cookies and cache in memory); whatever it
    // stores on disk all the same goes here.
    QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    profile->setPersistentStoragePath(webEnginePath(root));
    profile->setCachePath(QDir(webEnginePath(root)).filePath(QStringLiteral("cache")));
}
