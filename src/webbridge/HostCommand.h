#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Host commands that the bridge posts to the home page through the relay's info-center
// notification: {"cmd": ..., "data": {...}} as indented UTF-8 JSON.
namespace HostCommand {

QByteArray make(const QString& cmd, const QJsonObject& data);

struct Command
{
    QString cmd;     // empty unless "cmd" is a text
    QJsonValue data; // "data" as it stands; undefined when missing
};

// The command of a text: its UTF-8 form read as a JSON object. A text that is not a JSON
// object gives an empty command. parse(make(cmd, data)) gives cmd and data back.
Command parse(const QString& text);

// "showTip" for a file: "text" = the path, "type" = "file", "suffix" = its last three
// characters.
QByteArray showTip(const QString& filePath);
// "afterSnapshot": "filePath", "channelId" (text), "time" (number).
QByteArray afterSnapshot(const QString& filePath, const QString& channelId, int time);
// "getUserToken" with an empty data object.
QByteArray getUserToken();

} // namespace HostCommand
