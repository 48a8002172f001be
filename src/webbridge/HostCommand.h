#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// Host commands that the bridge posts to the home page through the relay's info-center
// notification: {"cmd": ..., "data": {...}} as indented UTF-8 JSON.
namespace HostCommand {

QByteArray make(const QString& cmd, const QJsonObject& data);

// "showTip" for a file: "text" = the path, "type" = "file", "suffix" = its last three
// characters.
QByteArray showTip(const QString& filePath);
// "afterSnapshot": "filePath", "channelId" (text), "time" (number).
QByteArray afterSnapshot(const QString& filePath, const QString& channelId, int time);
// "getUserToken" with an empty data object.
QByteArray getUserToken();

} // namespace HostCommand
