#pragma once

#include <QString>

// The isolated data folder of a run (kvclient --data-dir DIR). Everything the client keeps
// between runs goes below DIR, so two instances or a test never share state:
//
//   DIR/                 the application data folder (AppdataPath): kvclient.ini with the
//                        parameters, login.db with the saved logins, logs/kvclient.log
//   DIR/settings/        the default settings store (QSettings()), as INI files, also on
//                        Windows, where it would otherwise be the registry
//   DIR/webengine/       what the web engine's default profile stores on disk (it keeps
//                        cookies and cache in memory)
//   DIR/service/         state of a local service that the client starts itself
//   DIR/xdg/             (Linux and other Unix systems) the XDG configuration, data and
//                        cache homes, for everything else that asks the standard paths
//                        (the key of the password protection, Qt's own settings)
//
// Windows has no environment override for the standard paths; there the folders above
// are set through Qt and the platform libraries directly, and the password protection
// uses the per-user system protection, which keeps no file.
class HostDataDir
{
public:
    // Before the QApplication exists (the environment must not change once threads run):
    // points the XDG homes below DIR on Unix systems; nothing on Windows.
    static void prepareEnvironment(const QString& dir);

    // Once the QApplication exists and its names are set, before anything reads a path:
    // creates DIR (mode 0700) and points the data folder and the default settings store
    // into it. False, with error set, when DIR cannot be created.
    static bool apply(const QString& dir, QString* error);

    // Before the first web view: points the web engine's default profile into DIR.
    static void applyToWebEngine(const QString& dir);

    // The folder of the default settings store below dir.
    static QString settingsPath(const QString& dir);
    // The folder of the web engine's profile data below dir.
    static QString webEnginePath(const QString& dir);
};
