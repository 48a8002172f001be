#include "AppdataPath.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

QString AppdataPath::GetPath()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (path.isEmpty())
        return path;
    QDir dir(path);
    if (!dir.exists() && QDir().mkpath(path)) {
        // The folder holds saved logins and the log: only its owner reads it.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return QDir::cleanPath(path);
}
