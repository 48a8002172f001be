#include "homepage/HomePageUI.h"

#include "ClientData.h"
#include "ExportModel.h"
#include "KvLowerRightCornerMessageBox.h"
#include "LibWebCommMgr.h"
#include "Lib_WebComm_FileAddEntry.h"
#include "LogMgr.h"
#include "common/KvLogging.h"
#include "homepage/HomePageRules.h"
#include "webbridge/WebViewDataCenter.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace {

// The period a page's request falls back to when it names none.
constexpr uint32_t kDefaultStart = 1706475599;
constexpr uint32_t kDefaultEnd = 1706476199;

// The longest piece of a page's channel text that a notice repeats.
constexpr int kChannelLabelChars = 64;

QString textOf(const QJsonObject& object, const char* member)
{
    return object.value(QLatin1String(member)).toString();
}

QString compactText(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The channel a page named, as a notice shows it: its name when the client knows it,
// otherwise the page's text, cut short.
QString channelLabel(const QString& channelId)
{
    ClientData::Channel channel;
    if (!channelId.isEmpty() && kvClientData()->findChannel(channelId.toStdString(), &channel))
        return channel.name;
    if (channelId.isEmpty())
        return HomePageUI::tr("Unknown channel");
    return channelId.left(kChannelLabelChars);
}

// Whether the newest task writing filePath waits paused: the question about a channel
// that plays, asked while it was created, was answered No.
bool isPausedTask(const QString& filePath)
{
    const ExportModel* model = kvExportModel();
    for (int row = model->rowCount() - 1; row >= 0; --row) {
        const ExportModel::Task task = model->task(row);
        if (task.filePath == filePath)
            return task.state == ExportModel::Paused;
    }
    return false;
}

} // namespace

void HomePageUI::showTip(const QString& text, const QString& title, bool openUrl)
{
    KvLowerRightCornerMessageBox::success(this, text, title, openUrl);
    qCDebug(lcHomePage).noquote() << "HomePageUI::showTip:  "
                                  << "text=" << text << ";title=" << title << ";openurl=\n"
                                  << openUrl;
}

void HomePageUI::slots_downLoadTip(const QString& path)
{
    KvLowerRightCornerMessageBox::success(this, path, tr("Download completed"), true);
}

void HomePageUI::showDiskFull()
{
    KvLowerRightCornerMessageBox::success(this, tr("The local playback video disk is full"), tr("Note"),
                                          false);
}

void HomePageUI::slots_downLoadFailed(int row, const QString& error)
{
    const ExportModel::Task task = kvExportModel()->task(row);
    showDownloadFailure(task.channelName, error);
}

void HomePageUI::showDownloadFailure(const QString& channel, const QString& reason)
{
    KvLowerRightCornerMessageBox::success(this, QStringLiteral("%1: %2").arg(channel, reason),
                                          tr("Download failed"), false);
}

void HomePageUI::RecordDownload(const QJsonObject& dataObject, const QString& sn)
{
    const QString channelId = textOf(dataObject, "channelId");
    // The page's field is a folder, whether or not it exists yet or ends with a separator.
    QString savePath = HomePageRules::downloadFolderPath(textOf(dataObject, "savePath"));
    // The page sends the local times the user chose; each is converted with the offset
    // the zone has at that time, daylight saving included.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const uint32_t start =
        HomePageRules::recordTime(dataObject, QStringLiteral("startTime"), kDefaultStart, zone);
    const uint32_t end = HomePageRules::recordTime(dataObject, QStringLiteral("endTime"), kDefaultEnd, zone);
    int result =
        channelId.isEmpty() ? int(ExportModel::CREATE_NO_CHANNEL) : int(ExportModel::CREATE_BAD_PATH);
    if (!channelId.isEmpty() && !savePath.isEmpty())
        result = kvExportModel()->createExportTasks(channelId.toStdString(), start, end, savePath);
    const QString reason = ExportModel::createResultText(result);
    const bool ok = result == ExportModel::CREATE_OK;
    WebViewDataCenter::instance()->HostResponse(
        compactText(HomePageRules::downloadAnswer(result, reason, channelId, ok ? savePath : QString(),
                                                  ok && isPausedTask(savePath))),
        sn);
    if (result == ExportModel::CREATE_OK)
        return;
    showDownloadFailure(channelLabel(channelId), reason);
    LogMgr::logErr(QStringLiteral("recordDownload err, channelId is") + channelId +
                   QStringLiteral(", message is") + compactText(dataObject));
}

void HomePageUI::onSnapshotCommand(const HomePageRules::HostRequest& snapshot)
{
    const QImage picture(snapshot.filePath);
    if (picture.isNull())
        return;
    LIB_WEBCOMM_FILE_ENTRY entry;
    entry.type = 1;
    entry.time = snapshot.time;
    entry.channelId = snapshot.channelId.toStdString();
    entry.filePath = snapshot.filePath.toStdString();
    entry.thumbnail = HomePageRules::snapshotThumbnail(picture, kvLibWebCommMgr()->imageType()).toStdString();
    Lib_WebComm_FileAddEntry(entry, std::string());
    emit sig_showTip(snapshot.filePath, tr("Snapshot succeed"), true);
}
