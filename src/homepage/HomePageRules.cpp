#include "homepage/HomePageRules.h"

#include "webbridge/HostCommand.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace HomePageRules {

namespace {

// Keys are compared whole. The declared size has to equal the number of rows: with a row too few,
// the last name would be null and notifyActionOf would compare a std::string with it.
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

// Names match whole and with case. A name that is not here gives PageAction::None, and
// pageRequestOf then fills in no more than the message.
const std::array<std::pair<const char*, PageAction>, 9> kPageActionTable{{
    {"openUrl", PageAction::OpenUrl},
    {"alarm", PageAction::Alarm},
    {"playback", PageAction::Playback},
    {"recordDownload", PageAction::RecordDownload},
    {"getUserToken", PageAction::GetUserToken},
    {"openDevConfig", PageAction::OpenDevConfig},
    {"showTip", PageAction::ShowTip},
    {"openSystemBrowser", PageAction::OpenSystemBrowser},
    {"setLanguage", PageAction::SetLanguage},
}};

// A member that is missing or not a string gives an empty text; the number 5 is not turned into
// "5".
QString textMember(const QJsonObject& object, const char* member)
{
    return object.value(QLatin1String(member)).toString();
}

// Only a JSON whole number counts: the string "80" and the number 80.5 both give 0.
int intMember(const QJsonObject& object, const char* member)
{
    return object.value(QLatin1String(member)).toInt(0);
}

PageAction pageActionOf(const QString& action)
{
    for (const auto& [name, kind] : kPageActionTable) {
        if (action == QLatin1String(name))
            return kind;
    }
    return PageAction::None;
}

// Accepts one object or an array of them. Elements that are not objects are dropped, and any other
// value gives an empty list.
QList<QJsonObject> downloadsOf(const QJsonValue& data)
{
    if (data.isObject())
        return {data.toObject()};
    QList<QJsonObject> downloads;
    for (const QJsonValue& element : data.toArray()) {
        if (element.isObject())
            downloads << element.toObject();
    }
    return downloads;
}

DevConfigRequest devConfigOf(const QJsonObject& message)
{
    DevConfigRequest device;
    device.ip = textMember(message, "ip");
    device.port = intMember(message, "port");
    device.userName = textMember(message, "userName");
    device.password = textMember(message, "password");
    device.devType = intMember(message, "devType");
    device.language = textMember(message, "language");
    device.deviceName = textMember(message, "deviceName");
    device.country = textMember(message, "country");
    return device;
}

// Seconds as a 32-bit number; a page may send any JSON number here.
int32_t snapshotTime(const QJsonValue& value)
{
    // The fraction is cut off, so 12.9 becomes 12. The range is checked before the cast, since
    // converting a double that does not fit is undefined in C++; 3000000000 gives 0.
    const double seconds = std::trunc(value.toDouble(0));
    if (!std::isfinite(seconds) || seconds < double(std::numeric_limits<int32_t>::min()) ||
        seconds > double(std::numeric_limits<int32_t>::max()))
        return 0;
    return int32_t(seconds);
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

// The test for an empty token keeps an empty value from matching while there is no session token.
bool endsOwnSession(const std::string& value, const QString& userToken)
{
    return !userToken.isEmpty() && QString::fromUtf8(value.c_str()) == userToken;
}

// Looks for the moment whose own offset leads back to the given wall-clock time. A zone that is
// not valid leaves the number unchanged.
qint64 utcOfLocalTime(qint64 localSeconds, const QTimeZone& zone)
{
    if (!zone.isValid())
        return localSeconds;
    const auto offsetAt = [&zone](qint64 utc) {
        return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(utc, Qt::UTC));
    };
    // Changes of offset lie months apart, so the offsets a day either side are the only
    // ones this wall-clock time can have.
    constexpr qint64 kDay = 24 * 3600;
    // Example for a zone going from +1 h to +2 h at 01:00 UTC: 02:30 does not exist that day. Less
    // 2 h it is 00:30 UTC, where +1 h holds; less 1 h it is 01:30 UTC, where +2 h holds. Neither
    // fits, so the offset before the change gives 01:30 UTC.
    const int before = offsetAt(localSeconds - kDay);
    const int after = offsetAt(localSeconds + kDay);
    // The larger offset gives the earlier moment: tried first, so that a time that
    // exists twice is taken at its first occurrence.
    for (const int offset : {qMax(before, after), qMin(before, after)}) {
        // When the clock goes back from +2 h to +1 h at 01:00 UTC, 02:30 occurs twice. The +2 h
        // try gives 00:30 UTC, where +2 h is in force, so the first occurrence is returned.
        if (offsetAt(localSeconds - offset) == offset)
            return localSeconds - offset;
    }
    // Inside a gap: neither offset fits; read with the one in force before the change.
    return localSeconds - before;
}

// Reads optional spaces, a sign and digits, and stops at the first other character: " -12ab" gives
// -12, "abc" gives 0.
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
    // Below this limit one more digit always fits into 64 bits. Once it is reached, further digits
    // are passed over, so a long text cannot overflow the number.
    constexpr qint64 kLimit = std::numeric_limits<qint64>::max() / 10 - 10;
    qint64 number = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        if (number < kLimit)
            number = number * 10 + (text.at(i).unicode() - '0');
    }
    return negative ? -number : number;
}

// The fallback is for a member that is missing or not a string. A string without digits counts as
// local time 0 instead.
uint32_t recordTime(const QJsonObject& request, const QString& member, uint32_t fallback,
                    const QTimeZone& zone)
{
    const QJsonValue value = request.value(member);
    if (!value.isString())
        return fallback;
    // Far outside any date a zone knows of, a time is taken as it is (and wraps as before).
    constexpr qint64 kFar = qint64(1) << 40;
    const qint64 local = leadingNumber(value.toString());
    // With a zone at +1 h, "7200" gives 3600. The cast keeps the low 32 bits, so a result of -1
    // becomes 4294967295.
    return uint32_t(quint64(qAbs(local) < kFar ? utcOfLocalTime(local, zone) : local));
}

QString platformSavePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Blank input stays empty; adding the separator to it would name the root folder. A path that
// already ends in either kind of slash gets no second one.
QString downloadFolderPath(const QString& savePath)
{
    QString folder = savePath.trimmed();
    if (folder.isEmpty())
        return {};
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return platformSavePath(folder);
}

QJsonObject downloadAnswer(int result, const QString& reason, const QString& channelId,
                           const QString& filePath, bool paused)
{
    QJsonObject answer{{QStringLiteral("action"), QStringLiteral("recordDownload")},
                       {QStringLiteral("code"), result},
                       {QStringLiteral("message"), reason},
                       {QStringLiteral("channelId"), channelId}};
    // Path and paused state go only into the answer for result 0; any other result carries just
    // code, message and channel.
    if (result == 0) {
        answer.insert(QStringLiteral("filePath"), filePath);
        answer.insert(QStringLiteral("paused"), paused);
    }
    return answer;
}

QByteArray snapshotThumbnail(const QImage& picture, const QString& imageType)
{
    if (picture.isNull())
        return {};
    // Fits the picture into 200 by 100 with its proportions kept: 400 by 400 becomes 100 by 100. A
    // smaller picture is enlarged.
    const QImage scaled = picture.scaled(200, 100, Qt::KeepAspectRatio, Qt::FastTransformation);
    // Any type other than "bmp" is encoded as JPEG, and the prefix of the data URL follows the
    // same choice.
    const bool bmp = imageType == QLatin1String("bmp");
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    scaled.save(&buffer, bmp ? "BMP" : "JPEG");
    return (bmp ? QByteArrayLiteral("data:image/bmp;base64,") : QByteArrayLiteral("data:image/jpg;base64,")) +
           encoded.toBase64();
}

// The suffix is compared with case and without a dot; "AVI" or ".avi" gets the general title.
QString savedFileTitle(const QString& suffix)
{
    if (suffix == QLatin1String("avi"))
        return QCoreApplication::translate("HomePageUI", "Record save successfully");
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("bmp"))
        return QCoreApplication::translate("HomePageUI", "Snapshot succeed");
    return QCoreApplication::translate("HomePageUI", "File save successfully");
}

// The parsed message is kept for every action, while the other fields are filled only for the
// action they belong to and otherwise keep their defaults.
PageRequest pageRequestOf(const QString& msg)
{
    PageRequest request;
    request.message = QJsonDocument::fromJson(msg.toUtf8()).object();
    const QJsonObject& message = request.message;
    request.action = pageActionOf(textMember(message, "action"));
    switch (request.action) {
    case PageAction::RecordDownload:
        request.downloads = downloadsOf(message.value(QLatin1String("data")));
        break;
    case PageAction::OpenDevConfig:
        request.devConfig = devConfigOf(message);
        break;
    case PageAction::ShowTip:
        request.tipText = textMember(message, "text");
        request.tipTitle = textMember(message, "title");
        // openPath has to be a number: 1 opens the path, whereas JSON true reads as 0 and does
        // not.
        request.tipOpensPath = intMember(message, "openPath") != 0;
        break;
    case PageAction::OpenSystemBrowser:
        if (const QJsonValue url = message.value(QLatin1String("url")); url.isString())
            request.browserUrl = url.toString();
        break;
    case PageAction::SetLanguage:
        request.language = textMember(message, "language");
        break;
    default:
        break;
    }
    return request;
}

// cmd is passed on even if the command is unknown or its data is no object; action then keeps its
// default.
HostRequest hostRequestOf(const QString& message)
{
    const HostCommand::Command command = HostCommand::parse(message);
    HostRequest request;
    request.cmd = command.cmd;
    if (!command.data.isObject())
        return request;
    const QJsonObject data = command.data.toObject();
    if (command.cmd == QLatin1String("showTip")) {
        if (textMember(data, "type") != QLatin1String("file"))
            return request;
        request.action = HostAction::SavedFile;
        request.tipText = platformSavePath(textMember(data, "text"));
        const QJsonValue title = data.value(QLatin1String("title"));
        // A title sent as a string is used even when empty; only without one does the suffix
        // decide, so "jpg" gives "Snapshot succeed".
        request.tipTitle = title.isString() ? title.toString() : savedFileTitle(textMember(data, "suffix"));
    } else if (command.cmd == QLatin1String("afterSnapshot")) {
        request.action = HostAction::Snapshot;
        request.filePath = textMember(data, "filePath");
        request.channelId = textMember(data, "channelId");
        request.time = snapshotTime(data.value(QLatin1String("time")));
    }
    return request;
}

// Works on a copy, so the caller's message keeps its password. Only the top-level member is
// removed.
QJsonObject withoutPassword(QJsonObject message)
{
    message.remove(QStringLiteral("password"));
    return message;
}

} // namespace HomePageRules
