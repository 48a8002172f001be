#include "ExportTarget.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

QString resolveExportTarget(const QString& savePath, const QString& defaultName, QString* error)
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
    if (info.isDir()) {
        if (!info.isWritable()) {
            *error = QStringLiteral("savePath is not writable");
            return {};
        }
        return QDir(info.absoluteFilePath()).filePath(defaultName);
    }
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir() || !folder.isWritable() || (info.exists() && !info.isFile())) {
        *error = QStringLiteral("savePath must be a writable folder or a file in one");
        return {};
    }
    return info.absoluteFilePath();
}
