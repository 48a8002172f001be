/*
 * Turns page commands into file work in two steps: the parsers give paths or bytes without
 * touching a file, and the copy and write functions act on disk. The functions share no state and
 * report failure by their result. File content is written through QSaveFile, which fills a
 * temporary file and puts it in the target's place on commit, so a failure before that leaves an
 * existing target as it was.
 */
#include "webbridge/WebFileOps.h"

#include "common/KvLogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>

#include <algorithm>

namespace WebFileOps {

QString toNativePath(const QString& path)
{
#ifdef Q_OS_WIN
    QString out = path;
    out.replace(QLatin1Char('/'), QLatin1Char('\\'));
#else
    QString out = path;
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
#endif
    return out;
}

// The later of the two separators counts, so mixed paths split too: "C:\pics/a.jpg" has its last
// one at index 7 and gives "C:\pics". Without a separator both searches give -1.
QString folderOf(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
#ifndef Q_OS_WIN
    if (cut == 0)
        return QStringLiteral("/"); // the root is a folder too
#endif
    return cut < 0 ? QString() : path.left(cut);
}

namespace {

// The array of a JSON command text; nothing when the text is not JSON.
std::optional<QJsonArray> commandArray(const QString& command)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(command.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    // For a document that holds an object, array() is an empty array, so "{}" ends as a command
    // without elements and not as a failed parse.
    return document.array();
}

} // namespace

std::optional<QList<FileCopy>> fileCopiesOf(const QString& command)
{
    const std::optional<QJsonArray> elements = commandArray(command);
    if (!elements)
        return std::nullopt;
    QList<FileCopy> copies;
    for (const QJsonValue& element : *elements) {
        if (!element.isObject())
            continue;
        const QJsonObject copy = element.toObject();
        copies.append({toNativePath(copy.value(QLatin1String("sourceFile")).toString()),
                       toNativePath(copy.value(QLatin1String("targetFile")).toString())});
    }
    return copies;
}

std::optional<QStringList> deletePathsOf(const QString& command)
{
    const std::optional<QJsonArray> elements = commandArray(command);
    if (!elements)
        return std::nullopt;
    QStringList paths;
    for (const QJsonValue& element : *elements) {
        // Unlike the copy paths, these keep their separators; a caller that needs the native form
        // has to convert them.
        if (element.isString())
            paths << element.toString();
    }
    return paths;
}

namespace {

// canonicalFilePath resolves symbolic links, so a target that is a link to the source counts as
// the same file. It is empty for a missing file, hence the exists test first.
bool isSameFile(const QString& source, const QString& target)
{
    const QFileInfo targetInfo(target);
    return targetInfo.exists() && QFileInfo(source).canonicalFilePath() == targetInfo.canonicalFilePath();
}

bool copyContent(QFile& source, QSaveFile& target)
{
    // One mebibyte at a time, so that a large file is never held in memory whole.
    constexpr qint64 chunk = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray block = source.read(chunk);
        // An empty block alone is no failure; the error state tells a failed read from the end of
        // the file.
        if (block.isEmpty() && source.error() != QFileDevice::NoError)
            return false;
        if (target.write(block) != block.size())
            return false;
    }
    return true;
}

} // namespace

bool copyFile(const QString& source, const QString& target)
{
    if (!QFileInfo(source).isFile()) {
        qCDebug(lcWebBridge) << "Source file does not exist.";
        return false;
    }
    if (isSameFile(source, target))
        return true;
    // QSaveFile creates its temporary file beside the target, so the folder must exist before the
    // open below.
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    QFile in(source);
    QSaveFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        qCDebug(lcWebBridge) << "Failed to open files for copying.";
        return false;
    }
    // Set on the open temporary file, so that the copy is never readable by more users
    // than the source, not even for a moment.
    if (!out.setPermissions(in.permissions()) || !copyContent(in, out) || !out.commit()) {
        qCDebug(lcWebBridge) << "Failed to write the copy.";
        out.cancelWriting();
        return false;
    }
    return true;
}

// Climbs by recursion to the nearest parent that exists and creates folders on the way back. For
// "/a/b/c" with only "/a" present, the inner call makes "/a/b" before this one makes "/a/b/c". The
// test parent == path stops at "/", which is its own folder outside Windows.
int makePath(const QString& path)
{
    const QString parent = folderOf(path);
    if (parent.isEmpty() || parent == path)
        return -1;
    if (!QFileInfo::exists(toNativePath(parent)) && makePath(parent) != 0)
        return -1;
    QDir().mkdir(toNativePath(path));
    return 0;
}

std::optional<QByteArray> snapshotPayload(const QString& dataUrl)
{
    static const QLatin1String marker("base64,");
    const qsizetype at = dataUrl.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    // For "data:image/png;base64,QUJD" the marker is at 15, so the payload starts at 15 + 7 = 22
    // and decodes to "ABC". Without the abort option, invalid characters would be skipped and
    // damaged bytes returned as a success.
    auto decoded = QByteArray::fromBase64Encoding(dataUrl.mid(at + marker.size()).toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(*decoded);
}

bool isPicture(const QByteArray& data)
{
    QImage picture;
    return !data.isEmpty() && picture.loadFromData(data) && !picture.isNull();
}

bool hasPictureSuffix(const QString& path)
{
    static const QStringList suffixes{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                      QStringLiteral("bmp")};
    // The folders are cut off first, so that a dot in their names does not count: "/a.png/shot"
    // leaves "shot", which has no suffix.
    const QString name =
        path.mid(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name that is only ".png" has its dot at 0 and is refused; "shot.PNG" has it at 4 and
    // matches once lowered.
    return dot > 0 && suffixes.contains(name.mid(dot + 1).toLower());
}

bool writeWholeFile(const QString& filePath, const QByteArray& data)
{
    QSaveFile file(filePath);
    // Commit is reached only after a full write; if an earlier step fails, the QSaveFile is
    // destroyed uncommitted and drops its temporary file.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

} // namespace WebFileOps
