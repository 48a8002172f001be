#pragma once

#include <QString>
#include <QStringList>

// Which local paths a file entry may name: the folders the client and the service write to.
namespace FilePlaces {

// True when path is absolute, clean (no empty, "." or ".." part; native separators
// allowed) and its canonical form lies below one of folders (compared canonically, each
// folder with a trailing separator). A file that does not exist yet counts by its folder,
// which must exist.
bool isInsideAny(const QString& path, const QStringList& folders);

// True for a picture given inline: "data:image/<png|jpeg|jpg|bmp>;base64,<Base64>".
bool isInlinePicture(const QString& value);

} // namespace FilePlaces
