#include "service/ExportTarget.h"

#include "service/OwnerOnlyFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Nothing at all has that name, not even a dangling link.
bool nameIsFree(const QString& path)
{
    const QFileInfo info(path);
    return !info.exists() && !info.isSymLink();
}

bool endsWithSeparator(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'));
}

} // namespace

QString requestedExportPath(const QString& savePath, const QString& defaultName, QString* error)
{
    if (savePath.isEmpty() || !QDir::isAbsolutePath(savePath)) {
        *error = QStringLiteral("savePath must be an absolute path");
        return {};
    }
    // Refuse any "." or ".." component outright rather than resolving it: the caller
    // meant a plain folder.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList parts = savePath.split(separators, Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == QLatin1String("..") || part == QLatin1String(".")) {
            *error = QStringLiteral("savePath must not contain . or .. parts");
            return {};
        }
    }
    const QFileInfo info(QDir::cleanPath(savePath));
    // A link named as savePath is never followed, to a folder or a file: it could point
    // anywhere the service may write.
    if (info.isSymLink()) {
        *error = QStringLiteral("savePath must not be a symbolic link");
        return {};
    }
    if (info.isDir()) {
        if (!info.isWritable()) {
            *error = QStringLiteral("savePath is not writable");
            return {};
        }
        return QDir(info.absoluteFilePath()).filePath(defaultName);
    }
    const QFileInfo folder(info.absolutePath());
    if (endsWithSeparator(savePath) || !folder.isDir() || !folder.isWritable()) {
        *error = QStringLiteral("savePath must be a writable folder or a file in one");
        return {};
    }
    return info.absoluteFilePath();
}

QString numberedExportPath(const QString& requested, int n)
{
    if (n == 0)
        return requested;
    const QFileInfo info(requested);
    const QString suffix = info.suffix();
    const QString name = QStringLiteral("%1 (%2)").arg(info.completeBaseName()).arg(n) +
                         (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    return QDir(info.path()).filePath(name);
}

QString resolveExportTarget(const QString& savePath, const QString& defaultName, QString* error)
{
    const QString requested = requestedExportPath(savePath, defaultName, error);
    if (requested.isEmpty())
        return {};
    for (int n = 0; n <= kExportNameTries; ++n) {
        const QString candidate = numberedExportPath(requested, n);
        if (nameIsFree(candidate))
            return candidate;
    }
    *error = QStringLiteral("no free file name for the export");
    return {};
}

bool openExportFile(QFile* file, const QString& requested, QString* error)
{
    for (int n = 0; n <= kExportNameTries; ++n) {
        file->setFileName(numberedExportPath(requested, n));
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnlyFiles::kFileMode))
            return true;
        // Taken: try the next name. Anything else (no right to write, disk full) ends here.
        if (nameIsFree(file->fileName())) {
            *error = QStringLiteral("cannot write %1").arg(file->fileName());
            return false;
        }
    }
    *error = QStringLiteral("no free file name for the export");
    return false;
}
