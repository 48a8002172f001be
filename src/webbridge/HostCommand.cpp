/*
 * Builds and reads the JSON messages of the bridge, each an object with a "cmd" name and a "data"
 * value; the named builders all go through make, which fixes that shape.
 */
#include "webbridge/HostCommand.h"

#include <QJsonDocument>

namespace HostCommand {

QByteArray make(const QString& cmd, const QJsonObject& data)
{
    const QJsonObject command{{QStringLiteral("cmd"), cmd}, {QStringLiteral("data"), data}};
    return QJsonDocument(command).toJson(QJsonDocument::Indented);
}

// Text that is not a JSON object raises no error: cmd comes back empty and data undefined, so the
// reader has to test cmd.
Command parse(const QString& text)
{
    const QJsonObject command = QJsonDocument::fromJson(text.toUtf8()).object();
    return {command.value(QLatin1String("cmd")).toString(), command.value(QLatin1String("data"))};
}

QByteArray showTip(const QString& filePath)
{
    return make(QStringLiteral("showTip"), {{QStringLiteral("text"), filePath},
                                            {QStringLiteral("type"), QStringLiteral("file")},
                                            {QStringLiteral("suffix"), filePath.right(3)}});
}

QByteArray afterSnapshot(const QString& filePath, const QString& channelId, int time)
{
    return make(QStringLiteral("afterSnapshot"), {{QStringLiteral("filePath"), filePath},
                                                  {QStringLiteral("channelId"), channelId},
                                                  {QStringLiteral("time"), time}});
}

QByteArray getUserToken()
{
    // Passes an empty object, so that "data" is present even for a command without arguments.
    return make(QStringLiteral("getUserToken"), QJsonObject());
}

} // namespace HostCommand
