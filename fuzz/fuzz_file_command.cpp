// File commands of the pages ("CopyFileFunc", "DelFileFunc"): WebFileOps::fileCopiesOf and
// WebFileOps::deletePathsOf, and the folder part of every path they give.
#include "FuzzSupport.h"
#include "webbridge/WebFileOps.h"

#include <QJsonArray>
#include <QJsonDocument>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString command = QString::fromUtf8(FuzzSupport::bytesOf(data, size));
    const std::optional<QList<WebFileOps::FileCopy>> copies = WebFileOps::fileCopiesOf(command);
    const std::optional<QStringList> paths = WebFileOps::deletePathsOf(command);
    // Both readers must accept or refuse a text together; the early return below tests only
    // copies, and paths is dereferenced on the strength of this check.
    FuzzSupport::check(copies.has_value() == paths.has_value(), "both commands refuse the same texts");
    if (!copies)
        return 0;
    // A text that is no JSON array counts zero elements here, so both lists must then be empty.
    // With three elements, one copy and two paths pass, while two copies and two paths fail.
    const qsizetype elements = QJsonDocument::fromJson(command.toUtf8()).array().size();
    FuzzSupport::check(copies->size() + paths->size() <= elements, "an element is a copy, a path or nothing");
    for (const WebFileOps::FileCopy& copy : *copies) {
        FuzzSupport::check(WebFileOps::toNativePath(copy.source) == copy.source &&
                               WebFileOps::toNativePath(copy.target) == copy.target,
                           "copy paths are in native separators");
        const QString folder = WebFileOps::folderOf(copy.target);
        FuzzSupport::check(folder.size() <= copy.target.size(), "a folder is part of its path");
    }
    // The folder is dropped: this call only has to survive each path.
    for (const QString& path : *paths)
        WebFileOps::folderOf(path);
    return 0;
}
