#pragma once

#include <QString>

// Where an export may be written. savePath must be an absolute path without ".."
// parts, naming an existing writable folder (the file is then folder/defaultName) or a
// new or existing file in one. Returns the file path, or empty with *error set.
QString resolveExportTarget(const QString& savePath, const QString& defaultName, QString* error);
