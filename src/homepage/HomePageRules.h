#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

class QImage;
class QTimeZone;

// The home page's rules that need no widget: which service notification does what, what
// the notifications and page requests carry, download times and snapshot thumbnails.
namespace HomePageRules {

// What a "vms.notify.*" key asks of the home page, by exact (case-sensitive) key.
enum class NotifyAction
{
    None,
    RefreshDevices, // groups, channel groups, devices and channels added or removed
    RefreshSystem,  // "vms.notify.system"
    ChannelRenamed, // "vms.notify.channel.1"
    DeviceChanged,  // "vms.notify.device.1"
    GroupRenamed,   // "vms.notify.group.1"
    DiskFull,       // "vms.notify.storage.disk.state"
    UserStatus,     // "vms.notify.userstatus"
};
NotifyAction notifyActionOf(const std::string& key);

// The members of a node notification; a value that is not a JSON object reads as empty
// texts and 0.
struct NodeChange
{
    QString guid;
    QString displayName;
    int httpPort = 0;
    QString userName;
    QString password;
};
NodeChange parseNodeChange(const std::string& value);

// True when a "vms.notify.userstatus" value names this session: the value read as UTF-8
// equals the user token exactly. Without a session (empty token) nothing matches.
bool endsOwnSession(const std::string& value, const QString& userToken);

// The moment (seconds since the epoch, UTC) at which the wall clock of zone shows
// localSeconds (the local date and time written as if it were UTC), with the offset that
// zone really has at that moment, daylight saving included. Where the wall clock jumps
// forward, a local time inside the gap does not exist: it is read with the offset in force
// before the change, which lands as far after the gap's start as it lay inside it (02:30
// on a day that jumps from 02:00 to 03:00 becomes 03:30). Where the clock goes back, a
// local time that exists twice is taken at its first occurrence (still daylight saving).
// An invalid zone reads as UTC.
qint64 utcOfLocalTime(qint64 localSeconds, const QTimeZone& zone);

// The number at the start of text: optional white space, an optional sign, decimal
// digits; 0 when there are none. Saturates instead of overflowing.
qint64 leadingNumber(const QString& text);

// A download period's bound: fallback when member is not a string in request, otherwise
// its leading number read as a local time of zone (the page sends local wall-clock
// seconds) and turned into UTC by utcOfLocalTime, as an unsigned 32-bit number.
uint32_t recordTime(const QJsonObject& request, const QString& member, uint32_t fallback,
                    const QTimeZone& zone);

// The save path in this platform's separators: on Windows every "/" becomes "\",
// elsewhere the path stays as it is.
QString platformSavePath(const QString& path);

// The folder a page's "savePath" names, as a path that ends with a separator so that the
// export takes it as a folder (created when missing) and never as a file name. Empty for
// an empty or blank path.
QString downloadFolderPath(const QString& savePath);

// The home page's answer to a page's "recordDownload" (sent under the request's sn):
// {"action":"recordDownload","code":result,"message":reason,"channelId":channelId}
// and, for an accepted one (code 0), "filePath" (the file asked for) and "paused" (true
// when the user chose not to give up a channel that plays, so the task waits paused).
QJsonObject downloadAnswer(int result, const QString& reason, const QString& channelId,
                           const QString& filePath, bool paused = false);

// The thumbnail of a snapshot: picture scaled (fast) to fit 200 x 100 keeping its aspect
// ratio, as a data URL: BMP when imageType is exactly "bmp", JPEG otherwise. Empty for a
// null picture.
QByteArray snapshotThumbnail(const QImage& picture, const QString& imageType);

// The title of the notice for a saved file of that suffix (translated, context
// "HomePageUI").
QString savedFileTitle(const QString& suffix);

// What a page message asks of the home page, by its exact (case-sensitive) "action".
enum class PageAction
{
    None, // not a JSON object, no "action" text, or an action of no one's
    OpenUrl,
    Alarm,
    Playback,
    RecordDownload,
    GetUserToken,
    OpenDevConfig,
    ShowTip,
    OpenSystemBrowser,
    SetLanguage, // the settings page chose the client's language
};

// The device whose configuration window an "openDevConfig" message opens; members that
// are missing or of another type read as empty texts and 0.
struct DevConfigRequest
{
    QString ip;
    int port = 0;
    QString userName;
    QString password;
    int devType = 0;
    QString language;
    QString deviceName;
    QString country;
};

// A page message as the home page acts on it. Only the members of its action are filled.
struct PageRequest
{
    PageAction action = PageAction::None;
    QJsonObject message;               // the whole message: openUrl hands it on
    QList<QJsonObject> downloads;      // recordDownload: "data" as one object, or the objects of an array
    DevConfigRequest devConfig;        // openDevConfig
    QString tipText;                   // showTip "text"
    QString tipTitle;                  // showTip "title"
    bool tipOpensPath = false;         // showTip "openPath" is a non-zero integer
    std::optional<QString> browserUrl; // openSystemBrowser "url", when it is a text
    QString language;                  // setLanguage "language", a language code
};

// Parses a page message: the UTF-8 form of msg as a JSON object, dispatched on "action".
PageRequest pageRequestOf(const QString& msg);

// What a host command ({"cmd","data"}, made by HostCommand) asks of the home page.
enum class HostAction
{
    None,      // not a command of the home page's, or its "data" is not an object
    SavedFile, // "showTip" whose data "type" is "file"
    Snapshot,  // "afterSnapshot"
};

struct HostRequest
{
    HostAction action = HostAction::None;
    QString cmd; // the "cmd" text, whatever the action (for the log line)
    // SavedFile: the notice's text (the path in this platform's separators) and title
    // (the data's "title" text, or the savedFileTitle() of its "suffix").
    QString tipText;
    QString tipTitle;
    // Snapshot: the picture's "filePath", "channelId" and "time" (seconds; a fraction is
    // cut off, a value that is not a number or lies outside 32 bits reads as 0).
    QString filePath;
    QString channelId;
    int32_t time = 0;
};

// Parses a host command that reached the home page.
HostRequest hostRequestOf(const QString& message);

// The message without its "password" member (for a log line).
QJsonObject withoutPassword(QJsonObject message);

} // namespace HomePageRules
