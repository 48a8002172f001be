#pragma once

#include <QString>
#include <QStringList>

// The folders the client owns, where the bridge's file calls may work for a page, and
// the files and folders the user picked in this run. Nothing a page sends adds to them:
// a pick is the user's answer in a file dialog, the rest are the client's own settings.
// GUI thread only (the bridge's calls arrive there).
class ClientFolders
{
public:
    // The download folder (g_webDownloadPath), empty while downloads ask the user.
    static QString downloadFolder();
    // Where snapshots are written: "<client data folder>/snapshots" unless set.
    static QString snapshotFolder();
    static void setSnapshotFolder(const QString& folder); // empty: the default again
    // The local service's data folder: the one set, else "<isolated data folder>/service"
    // when the client runs isolated (as the service it starts itself), else the service's
    // own application data folder.
    static QString serviceDataFolder();
    static void setServiceDataFolder(const QString& folder); // empty: the default again
    // The media the service lists (its data folder's "media").
    static QString serviceMediaFolder();

    // Download, snapshot and media folders, and the folders picked in this run.
    static QStringList allowedFolders();
    // True when path lies inside allowedFolders() or is a file picked in this run.
    static bool allows(const QString& path);
    // True when path lies inside the snapshot folder.
    static bool allowsSnapshot(const QString& path);
    // True when a page may make folder the download folder: inside allowedFolders() or
    // the user's standard download location.
    static bool allowsDownloadFolder(const QString& folder);

    // What the user chose in BrowseFilePath / BrowseFile, kept for the run.
    static void rememberPickedFolder(const QString& folder);
    static void rememberPickedFile(const QString& file);
    static void forgetPicks();
};
