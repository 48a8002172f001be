/*
 * Maps a percent-encoded page path to an existing file below a root folder. The text of the path
 * is checked first, then the file system resolves links, and the result is compared with the
 * resolved root.
 */
#include "service/StaticPath.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace StaticPath {

namespace {

bool isCleanRelative(const QString& path)
{
    if (path.isEmpty() || path.contains(QChar(0)) || path.contains(QLatin1Char('\\')) ||
        path.contains(QLatin1Char(':')))
        return false;
    const QStringList parts = path.split(QLatin1Char('/'));
    // Splitting on "/" turns a leading, trailing or doubled slash into an empty part: "a//b" gives
    // "a", "", "b" and is refused.
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

} // namespace

bool isInside(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    // The closing slash keeps siblings out: "/srv/web2/x" starts with "/srv/web" but not with
    // "/srv/web/".
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
#ifdef Q_OS_WIN
    return path.size() > prefix.size() && path.startsWith(prefix, Qt::CaseInsensitive);
#else
    return path.size() > prefix.size() && path.startsWith(prefix);
#endif
}

QString resolve(const QString& root, const QByteArray& encodedPath)
{
    const QByteArray decoded = QByteArray::fromPercentEncoding(encodedPath);
    const QString path = QString::fromUtf8(decoded);
    // Bytes that are no UTF-8 do not round-trip: such a name is not one of the pages.
    if (path.toUtf8() != decoded || !isCleanRelative(path))
        return {};
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return {};
    const QFileInfo target(canonicalRoot + QLatin1Char('/') + path);
    // Empty when nothing exists there, which isInside then refuses.
    const QString canonical = target.canonicalFilePath();
    if (!isInside(canonical, canonicalRoot) || !QFileInfo(canonical).isFile())
        return {};
    return canonical;
}

} // namespace StaticPath
