/*
 * Builds new texts from its arguments and keeps no state between calls.
 */
#include "webbridge/RelayText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace RelayText {

QString cleaned(const QString& text)
{
    QString out = text;
    out.remove(QLatin1Char('\n'));
    out.remove(QLatin1Char('\r'));
    out.remove(QLatin1Char('\t'));
    return out;
}

QString devStatusJson(const std::map<std::string, std::map<int, int>>& status)
{
    QJsonArray devices;
    // std::map iterates in key order, which is what gives the ascending order of devices and
    // channels. A device without channels still gets its object, with an empty "info" array.
    for (const auto& [guid, channels] : status) {
        QJsonArray info;
        for (const auto& [channelId, channelStatus] : channels)
            info.append(QJsonObject{{QStringLiteral("channelId"), channelId},
                                    {QStringLiteral("status"), channelStatus}});
        devices.append(QJsonObject{{QStringLiteral("guid"), QString::fromStdString(guid)},
                                   {QStringLiteral("info"), info}});
    }
    return QString::fromUtf8(QJsonDocument(devices).toJson(QJsonDocument::Compact));
}

} // namespace RelayText
