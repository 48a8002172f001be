#include "HomePageRules.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QJsonDocument>

#include <array>
#include <ctime>
#include <limits>
#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace HomePageRules {

namespace {

const std::array<std::pair<const char*, NotifyAction>, 15> kNotifyTable{{
    {"vms.notify.group.0", NotifyAction::RefreshDevices},
    {"vms.notify.group.2", NotifyAction::RefreshDevices},
    {"vms.notify.channelgroup.0", NotifyAction::RefreshDevices},
    {"vms.notify.channelgroup.1", NotifyAction::RefreshDevices},
    {"vms.notify.channelgroup.2", NotifyAction::RefreshDevices},
    {"vms.notify.device.0", NotifyAction::RefreshDevices},
    {"vms.notify.device.2", NotifyAction::RefreshDevices},
    {"vms.notify.channel.0", NotifyAction::RefreshDevices},
    {"vms.notify.channel.2", NotifyAction::RefreshDevices},
    {"vms.notify.system", NotifyAction::RefreshSystem},
    {"vms.notify.channel.1", NotifyAction::ChannelRenamed},
    {"vms.notify.device.1", NotifyAction::DeviceChanged},
    {"vms.notify.group.1", NotifyAction::GroupRenamed},
    {"vms.notify.storage.disk.state", NotifyAction::DiskFull},
    {"vms.notify.userstatus", NotifyAction::UserStatus},
}};

QString textMember(const QJsonObject& object, const char* member)
{
    return object.value(QLatin1String(member)).toString();
}

} // namespace

NotifyAction notifyActionOf(const std::string& key)
{
    for (const auto& [name, action] : kNotifyTable) {
        if (key == name)
            return action;
    }
    return NotifyAction::None;
}

NodeChange parseNodeChange(const std::string& value)
{
    const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(value)).object();
    NodeChange change;
    change.guid = textMember(object, "guid");
    change.displayName = textMember(object, "displayName");
    change.httpPort = object.value(QLatin1String("httpPort")).toInt(0);
    change.userName = textMember(object, "userName");
    change.password = textMember(object, "password");
    return change;
}

bool endsOwnSession(const std::string& value, const QString& userToken)
{
    return !userToken.isEmpty() && QString::fromUtf8(value.c_str()) == userToken;
}

#ifdef Q_OS_WIN
int timeZoneBiasMinutes()
{
    TIME_ZONE_INFORMATION zone{};
    GetTimeZoneInformation(&zone);
    return int(zone.Bias);
}
#else
int timeZoneBiasMinutes()
{
    // The C library's standard offset of the local zone, in seconds west of UTC.
    tzset();
    return int(timezone / 60);
}
#endif

qint64 leadingNumber(const QString& text)
{
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    constexpr qint64 kLimit = std::numeric_limits<qint64>::max() / 10 - 10;
    qint64 number = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        if (number < kLimit)
            number = number * 10 + (text.at(i).unicode() - '0');
    }
    return negative ? -number : number;
}

uint32_t recordTime(const QJsonObject& request, const QString& member, uint32_t fallback, int biasMinutes)
{
    const QJsonValue value = request.value(member);
    if (!value.isString())
        return fallback;
    return uint32_t(quint64(leadingNumber(value.toString()) + qint64(biasMinutes) * 60));
}

QString platformSavePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QByteArray snapshotThumbnail(const QImage& picture, const QString& imageType)
{
    if (picture.isNull())
        return {};
    const QImage scaled = picture.scaled(200, 100, Qt::KeepAspectRatio, Qt::FastTransformation);
    const bool bmp = imageType == QLatin1String("bmp");
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    scaled.save(&buffer, bmp ? "BMP" : "JPEG");
    return (bmp ? QByteArrayLiteral("data:image/bmp;base64,") : QByteArrayLiteral("data:image/jpg;base64,")) +
           encoded.toBase64();
}

QString savedFileTitle(const QString& suffix)
{
    if (suffix == QLatin1String("avi"))
        return QCoreApplication::translate("HomePageUI", "Record save successfully");
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("bmp"))
        return QCoreApplication::translate("HomePageUI", "Snapshot succeed");
    return QCoreApplication::translate("HomePageUI", "File save successfully");
}

QJsonObject withoutPassword(QJsonObject message)
{
    message.remove(QStringLiteral("password"));
    return message;
}

} // namespace HomePageRules
