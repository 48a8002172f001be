#pragma once

#include <QFileDevice>
#include <QStringList>

class QSaveFile;

// What the service writes is its user's only, from the moment it exists and whatever the
// process's file-creation mask: the service core also runs inside other processes (the
// tests), and every program on the machine can reach the service, not only its user.
namespace OwnerOnlyFiles {

inline constexpr QFileDevice::Permissions kFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kFolderMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Makes the folder path (missing parents as usual); the folder itself is made owner-only.
// An existing one is made owner-only too when it belongs to this user and every entry in
// it matches ownEntries (wildcards), so that a folder the user shares on purpose stays as
// set. False when there is no folder afterwards.
bool makeFolder(const QString& path, const QStringList& ownEntries);
// Opens file for writing, owner-only before its first byte.
bool open(QSaveFile* file);
// Writes data to path (replacing a file of the service's own), owner-only.
bool write(const QString& path, const QByteArray& data);

} // namespace OwnerOnlyFiles
