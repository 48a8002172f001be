#pragma once

#include <QString>

class QFile;

// How many new names an export tries after the one asked for ("name (1).kvr" and on).
inline constexpr int kExportNameTries = 99;

// The file savePath asks for. savePath must be an absolute path without "." or ".." parts
// that is not itself a symbolic link, naming an existing writable folder (the file is then
// folder/defaultName) or a file in one. Empty with *error set otherwise.
QString requestedExportPath(const QString& savePath, const QString& defaultName, QString* error);

// The requested path (n = 0) or its n-th new name: "name (n).ext", the suffix kept.
QString numberedExportPath(const QString& requested, int n);

// Where an export of savePath would be written now: the requested file, or its first new
// name when a file, folder or link already has that name (nothing there is ever replaced
// or followed). Empty with *error set when savePath is refused or no name is free.
QString resolveExportTarget(const QString& savePath, const QString& defaultName, QString* error);

// Creates the export file, owner-only, at the requested path or the first new name that is
// free at that very moment (an exclusive create: a file or link planted after the name was
// chosen is neither replaced nor followed). file's name is then the file made. False with
// *error set when none could be made.
bool openExportFile(QFile* file, const QString& requested, QString* error);
