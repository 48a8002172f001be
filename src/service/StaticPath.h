#pragma once

#include <QByteArray>
#include <QString>

// Where a page path may be served from.
namespace StaticPath {

// The canonical path of the file that encodedPath names inside root, or empty when it
// names none there. encodedPath is the part of the request path after /web/static/, still
// percent-encoded; it is decoded once and must then be relative (no leading "/", no "\",
// no NUL, no ":" (drive letters, streams), no empty, "." or ".." part). The canonical path
// (symbolic links resolved) must lie inside the canonical root.
QString resolve(const QString& root, const QByteArray& encodedPath);

// True when path (canonical) lies below folder (canonical); the folder itself is not below.
bool isInside(const QString& path, const QString& folder);

} // namespace StaticPath
