/*
 * Checks what a file entry may name, either a path below given folders or a picture held in the
 * text itself. A path is first judged by its spelling, and only then resolved on disk and compared
 * with the folders in canonical form.
 */
#include "service/FilePlaces.h"

#include "service/StaticPath.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace FilePlaces {

namespace {

bool isCleanAbsolute(const QString& path)
{
    if (path.contains(QChar(0)) || !QDir::isAbsolutePath(path))
        return false;
    QString rest = path;
#ifdef Q_OS_WIN
    // "C:/a/b" becomes "/a/b", so the drive is not taken for a part. Dropping the leading slash
    // leaves "a" and "b"; a doubled or trailing slash gives an empty part and is refused.
    if (rest.size() >= 2 && rest.at(1) == QLatin1Char(':'))
        rest = rest.mid(2);
#endif
    const QStringList parts = rest.mid(1).split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

QString canonicalOf(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    // A missing file has no canonical path, so its folder is resolved and the name put back on. If
    // the folder is missing too, the result is empty and isInsideAny() refuses the path.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + info.fileName();
}

} // namespace

bool isInsideAny(const QString& nativePath, const QStringList& folders)
{
    const QString path = QDir::fromNativeSeparators(nativePath);
    if (!isCleanAbsolute(path))
        return false;
    const QString canonical = canonicalOf(path);
    if (canonical.isEmpty())
        return false;
    for (const QString& folder : folders) {
        // A folder setting that was never filled in allows nothing.
        if (folder.isEmpty())
            continue;
        if (StaticPath::isInside(canonical, QFileInfo(folder).canonicalFilePath()))
            return true;
    }
    return false;
}

bool isInlinePicture(const QString& value)
{
    static const QRegularExpression picture(
        QStringLiteral("^data:image/(png|jpeg|jpg|bmp);base64,[A-Za-z0-9+/]*={0,2}$"));
    return picture.match(value).hasMatch();
}

} // namespace FilePlaces
