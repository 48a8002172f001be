#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// File work that pages ask of the bridge. Pages write paths in the client's Windows form
// (backslashes); both separators are accepted wherever a path is split.
namespace WebFileOps {

// The path with the platform's own separators (backslashes on Windows, slashes elsewhere).
QString toNativePath(const QString& path);

// The part of path before its last separator ("/" or "\"); empty when there is none.
QString folderOf(const QString& path);

// One copy of a "CopyFileFunc" command, both paths in the platform's own separators.
struct FileCopy
{
    QString source;
    QString target;
};

// The copies of a "CopyFileFunc" command: a JSON array of {"sourceFile", "targetFile"}
// objects. Elements that are not objects are skipped, members that are not texts read as
// empty paths, and JSON that is not an array holds no copies. Nothing when the text is
// not JSON.
std::optional<QList<FileCopy>> fileCopiesOf(const QString& command);

// The paths of a "DelFileFunc" command: the text elements of a JSON array, as they stand;
// other elements are skipped, JSON that is not an array holds none. Nothing when the text
// is not JSON.
std::optional<QStringList> deletePathsOf(const QString& command);

// Copies source to target, creating the target's missing folders. The target appears
// complete or not at all, with the source's permissions (a 0600 source gives a 0600
// copy); copying a file onto itself leaves it as it is. False, with a debug line, when
// the source is not a regular file or a file cannot be opened or written.
bool copyFile(const QString& source, const QString& target);

// Creates the folder path, first its missing parents: 0, or -1 when path (or a missing
// parent) has no folder part before its last separator.
int makePath(const QString& path);

// The image bytes of a data URL ("data:image/...;base64,<payload>"): the standard Base64
// text after the first "base64,". Nothing when the marker is missing or the payload is
// not Base64.
std::optional<QByteArray> snapshotPayload(const QString& dataUrl);

// True when data decodes as a picture in one of the formats Qt reads.
bool isPicture(const QByteArray& data);

// True when path ends in a snapshot's suffix: .jpg, .jpeg, .png or .bmp, in any case.
bool hasPictureSuffix(const QString& path);

// Writes data to filePath atomically; false when the file cannot be written.
bool writeWholeFile(const QString& filePath, const QByteArray& data);

} // namespace WebFileOps
