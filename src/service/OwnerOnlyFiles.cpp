#include "service/OwnerOnlyFiles.h"

#include "service/ServiceLog.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace OwnerOnlyFiles {

namespace {

bool ownedByThisUser(const QFileInfo& info)
{
#ifdef Q_OS_WIN
    Q_UNUSED(info);
    return false; // the folder's access list is the user's set-up; it is left alone
#else
    return info.ownerId() == uint(::geteuid());
#endif
}

// Every entry of folder matches one of ownEntries.
bool holdsOnly(const QDir& folder, const QStringList& ownEntries)
{
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    return folder.entryList(all).size() == folder.entryList(ownEntries, all).size();
}

} // namespace

bool makeFolder(const QString& path, const QStringList& ownEntries)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        if (!QDir().mkpath(info.absolutePath()))
            return false;
        // mkdir creates it with the mode already, so it is never open to others; it fails
        // when someone else made it meanwhile, which the checks below then judge.
        QDir().mkdir(info.absoluteFilePath(), kFolderMode);
    }
    const QFileInfo made(info.absoluteFilePath());
    if (!made.isDir() || made.isSymLink())
        return made.isDir();
    if (made.permissions() &
        ~(kFolderMode | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser)) {
        if (ownedByThisUser(made) && holdsOnly(QDir(made.absoluteFilePath()), ownEntries)) {
            if (!QFile::setPermissions(made.absoluteFilePath(), kFolderMode))
                qCWarning(lcService) << "cannot make the folder owner-only:" << made.absoluteFilePath();
        }
    }
    return true;
}

bool open(QSaveFile* file)
{
    // The temporary file QSaveFile writes is created with the mode of the final one, or
    // 0666 less the mask for a new one: set the mode on the open file before writing.
    return file->open(QIODevice::WriteOnly) && file->setPermissions(kFileMode);
}

bool write(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!open(&file)) {
        file.cancelWriting();
        return false;
    }
    return file.write(data) == data.size() && file.commit();
}

} // namespace OwnerOnlyFiles
