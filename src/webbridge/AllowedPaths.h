#pragma once

#include <QString>
#include <QStringList>

// Whether a path that a page names lies where the bridge may work: plain functions on the
// file system's own answers, without widgets. Pages write paths in the client's Windows
// form; both separators are accepted.
namespace AllowedPaths {

// The canonical form of an absolute path: symlinks resolved; for a path that does not
// exist yet, the canonical form of its nearest existing folder with the missing parts
// appended. Empty for a relative or empty path, a path with a "." or ".." part or a NUL,
// a dangling symlink, and a path that goes on below an existing file.
QString resolvedPath(const QString& path);

// True when path, resolved, is one of allowedFolders (each resolved the same way) or lies
// below one of them. Compared after resolving, with a trailing separator, so that
// "/a/bc" is not inside "/a/b" and a symlink inside that points out is outside.
bool isInsideAllowed(const QString& path, const QStringList& allowedFolders);

// True when path, resolved, is one of allowedFiles, resolved the same way.
bool isAllowedFile(const QString& path, const QStringList& allowedFiles);

} // namespace AllowedPaths
