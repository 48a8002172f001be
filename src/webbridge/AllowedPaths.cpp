/*
 * Decides whether a path lies in a permitted place by bringing both sides to a canonical form and
 * then comparing the text. Both checks pass the candidate and the permitted entries through
 * resolvedPath, whose empty result stands for "no usable path" and matches nothing. The file
 * system is asked anew at each call and nothing is cached, so an answer holds for the moment of
 * the call.
 */
#include "webbridge/AllowedPaths.h"

#include <QDir>
#include <QFileInfo>

namespace AllowedPaths {

namespace {

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kCase = Qt::CaseSensitive;
#endif

// The path with "/" for both separators.
QString slashed(const QString& path)
{
    QString out = path;
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return out;
}

bool hasDotPart(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    return parts.contains(QLatin1String(".")) || parts.contains(QLatin1String(".."));
}

// lstat's view: a symlink counts as there even when what it names is not.
bool isThere(const QFileInfo& info)
{
    return info.isSymLink() || info.exists();
}

QString joined(const QString& folder, const QStringList& rest)
{
    if (rest.isEmpty())
        return folder;
    return (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) +
           rest.join(QLatin1Char('/'));
}

} // namespace

QString resolvedPath(const QString& path)
{
    const QString given = slashed(path);
    // Dot parts are refused before cleanPath can fold them away as text: "/a/link/../b" would
    // become "/a/b", although ".." after a symlink can lead elsewhere.
    if (given.isEmpty() || given.contains(QChar(0)) || !QDir::isAbsolutePath(given) || hasDotPart(given))
        return {};
    QString existing = QDir::cleanPath(given);
    QStringList missing;
    QFileInfo info(existing);
    // Climbs to the nearest entry that is there. For "/a/b/c" with only "/a" present, missing ends
    // as "b", "c" and existing as "/a".
    while (!isThere(info)) {
        const QString parent = info.path();
        if (parent == existing)
            return {}; // not even the root is there
        missing.prepend(info.fileName());
        existing = parent;
        info = QFileInfo(existing);
    }
    const QString canonical = info.canonicalFilePath();
    // A dangling symlink stops the climb but has no canonical path, so it is refused here.
    if (canonical.isEmpty() || (!missing.isEmpty() && !QFileInfo(canonical).isDir()))
        return {};
    return joined(canonical, missing);
}

bool isInsideAllowed(const QString& path, const QStringList& allowedFolders)
{
    const QString resolved = resolvedPath(path);
    if (resolved.isEmpty())
        return false;
    for (const QString& folder : allowedFolders) {
        const QString root = resolvedPath(folder);
        if (root.isEmpty())
            continue;
        // A root of "/" already ends in a separator; a second one would give "//", which no
        // resolved path starts with.
        const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
        if (resolved.compare(root, kCase) == 0 || resolved.startsWith(prefix, kCase))
            return true;
    }
    return false;
}

bool isAllowedFile(const QString& path, const QStringList& allowedFiles)
{
    const QString resolved = resolvedPath(path);
    if (resolved.isEmpty())
        return false;
    for (const QString& file : allowedFiles) {
        if (resolved.compare(resolvedPath(file), kCase) == 0)
            return true;
    }
    return false;
}

} // namespace AllowedPaths
