/*
 * Keeps the process-wide settings and user picks that say where file calls may work, and answers
 * whether a path falls within them. The list is put together anew for each question, so a changed
 * setting counts from the next call. AllowedPaths does the comparing; the three checks here differ
 * only in the folders and files they hand to it. The shared registry has no lock, so its users
 * must stay on one thread.
 */
#include "webbridge/ClientFolders.h"

#include "AppdataPath.h"
#include "webbridge/AllowedPaths.h"
#include "webbridge/CWebPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// An empty folder means "not set", and the getters then work out the default.
struct Registry
{
    QString snapshotFolder;
    QString serviceDataFolder;
    QStringList pickedFolders;
    QStringList pickedFiles;
};

Registry& registry()
{
    // Made at first use, so it does not depend on the order in which static objects of different
    // files are set up.
    static Registry instance;
    return instance;
}

// The application data folder the service gets with its own name: the client's with the
// client's application and organization names taken off, and "kvservice" put on.
QString standardServiceDataFolder()
{
    QString base = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // The application name goes first because it is the last part of the path: "/data/Org/App"
    // becomes "/data/Org", then "/data", and the result is "/data/kvservice". A name that is empty
    // or not the last part is passed over.
    for (const QString& name : {QCoreApplication::applicationName(), QCoreApplication::organizationName()}) {
        if (!name.isEmpty() && QFileInfo(base).fileName() == name)
            base = QFileInfo(base).path();
    }
    return base + QStringLiteral("/kvservice");
}

} // namespace

QString ClientFolders::downloadFolder()
{
    return g_webDownloadPath;
}

QString ClientFolders::snapshotFolder()
{
    const QString& set = registry().snapshotFolder;
    return set.isEmpty() ? AppdataPath::GetPath() + QStringLiteral("/snapshots") : set;
}

void ClientFolders::setSnapshotFolder(const QString& folder)
{
    registry().snapshotFolder = folder;
}

QString ClientFolders::serviceDataFolder()
{
    if (!registry().serviceDataFolder.isEmpty())
        return registry().serviceDataFolder;
    const QString isolated = AppdataPath::overridePath();
    return isolated.isEmpty() ? standardServiceDataFolder() : isolated + QStringLiteral("/service");
}

void ClientFolders::setServiceDataFolder(const QString& folder)
{
    registry().serviceDataFolder = folder;
}

QString ClientFolders::serviceMediaFolder()
{
    return serviceDataFolder() + QStringLiteral("/media");
}

QStringList ClientFolders::allowedFolders()
{
    QStringList folders{snapshotFolder(), serviceMediaFolder()};
    if (!downloadFolder().isEmpty())
        folders << downloadFolder();
    return folders + registry().pickedFolders;
}

// A picked file must match as a whole: picking "/m/a.mp3" does not open "/m/b.mp3".
bool ClientFolders::allows(const QString& path)
{
    return AllowedPaths::isInsideAllowed(path, allowedFolders()) ||
           AllowedPaths::isAllowedFile(path, registry().pickedFiles);
}

// Narrower than allows(): media, download and picked folders do not count here unless they lie
// inside the snapshot folder.
bool ClientFolders::allowsSnapshot(const QString& path)
{
    return AllowedPaths::isInsideAllowed(path, {snapshotFolder()});
}

bool ClientFolders::allowsDownloadFolder(const QString& folder)
{
    const QString standard = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The standard location is added for this question only. It opens to the other file calls once
    // it has been set as the download folder.
    return AllowedPaths::isInsideAllowed(folder, allowedFolders() + QStringList{standard});
}

namespace {

// Kept resolved as at the moment of the pick, so that a symlink changed later does not
// move the pick.
void remember(QStringList& picks, const QString& path)
{
    // An empty or otherwise unresolvable path is dropped here, which is why callers may pass on a
    // cancelled choice.
    const QString resolved = AllowedPaths::resolvedPath(path);
    if (!resolved.isEmpty() && !picks.contains(resolved))
        picks << resolved;
}

} // namespace

void ClientFolders::rememberPickedFolder(const QString& folder)
{
    remember(registry().pickedFolders, folder);
}

void ClientFolders::rememberPickedFile(const QString& file)
{
    remember(registry().pickedFiles, file);
}

// Clears only the user's picks; folders that were set stay in force.
void ClientFolders::forgetPicks()
{
    registry().pickedFolders.clear();
    registry().pickedFiles.clear();
}
