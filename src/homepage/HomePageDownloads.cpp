#include "HomePageUI.h"

#include "ExportModel.h"
#include "HomePageRules.h"
#include "KvLogging.h"
#include "KvLowerRightCornerMessageBox.h"
#include "LibWebCommMgr.h"
#include "Lib_WebComm_FileAddEntry.h"
#include "LogMgr.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The period a page's request falls back to when it names none.
constexpr uint32_t kDefaultStart = 1706475599;
constexpr uint32_t kDefaultEnd = 1706476199;

QString textOf(const QJsonObject& object, const char* member)
{
    return object.value(QLatin1String(member)).toString();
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

void HomePageUI::RecordDownload(const QJsonObject& dataObject)
{
    const QString channelId = textOf(dataObject, "channelId");
    QString savePath = textOf(dataObject, "savePath");
    const int bias = HomePageRules::timeZoneBiasMinutes();
    const uint32_t start =
        HomePageRules::recordTime(dataObject, QStringLiteral("startTime"), kDefaultStart, bias);
    const uint32_t end = HomePageRules::recordTime(dataObject, QStringLiteral("endTime"), kDefaultEnd, bias);
    if (!channelId.isEmpty() && !savePath.isEmpty()) {
        savePath = HomePageRules::platformSavePath(savePath);
        if (kvExportModel()->createExportTasks(channelId.toStdString(), start, end, savePath) == 0)
            return;
    }
    LogMgr::logErr(QStringLiteral("recordDownload err, channelId is") + channelId +
                   QStringLiteral(", message is") +
                   QString::fromUtf8(QJsonDocument(dataObject).toJson(QJsonDocument::Compact)));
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
