#include "AppdataPath.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

namespace {

// Read from any thread (the log, the parameters); set once by the host at start-up.
QMutex g_overrideMutex;
QString g_overridePath;

} // namespace

QString AppdataPath::GetPath()
{
    QString path = overridePath();
    if (path.isEmpty())
        path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (path.isEmpty())
        return path;
    QDir dir(path);
    if (!dir.exists() && QDir().mkpath(path)) {
        // The folder holds saved logins and the log: only its owner reads it.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return QDir::cleanPath(path);
}

void AppdataPath::setOverridePath(const QString& path)
{
    const QString cleaned = path.isEmpty() ? QString() : QDir::cleanPath(QDir(path).absolutePath());
    QMutexLocker lock(&g_overrideMutex);
    g_overridePath = cleaned;
}

QString AppdataPath::overridePath()
{
    QMutexLocker lock(&g_overrideMutex);
    return g_overridePath;
}
