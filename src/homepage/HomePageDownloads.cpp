#include "HomePageUI.h"

#include "ExportModel.h"
#include "HomePageRules.h"
#include "KvLogging.h"
#include "KvLowerRightCornerMessageBox.h"
#include "KvMessageBox.h"
#include "KvPage.h"
#include "LibWebCommMgr.h"
#include "Lib_WebComm_FileAddEntry.h"
#include "LogMgr.h"
#include "PlayBackVideoModel.h"
#include "VideoModel.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPointer>
#include <QStackedWidget>
#include <QThread>

namespace {

// The period a page's request falls back to when it names none.
constexpr uint32_t kDefaultStart = 1706475599;
constexpr uint32_t kDefaultEnd = 1706476199;
// How long a page is given to release a channel before its download starts.
constexpr unsigned long kReleaseChannelMs = 500;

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

void HomePageUI::slots_p2pDownLoad(char* channelGuid, int row)
{
    // The guid points into the task, which a page may remove while a question is open.
    const QString guid = QString::fromUtf8(channelGuid);
    const QByteArray channel = guid.toUtf8();
    const bool livePlaying = kvVideoModel()->isPlaying(channel.constData());
    if (KvPage* live = findPage(KV::PAGE_LIVE_VIEW)) {
        if (confirmStopPlaying(livePlaying,
                               tr("Enabling the download feature will disable the preview.Continue?"),
                               KV::NOTIFY_LIVE_STOP_CHANNEL, live, guid, row))
            return;
    }
    const bool playbackPlaying = kvPlayBackVideoModel()->isPlaying(channel.constData());
    if (KvPage* playback = findPage(KV::PAGE_REMOTE_PLAYBACK)) {
        if (confirmStopPlaying(playbackPlaying,
                               tr("Enabling the download feature will disable remote playback.Continue?"),
                               KV::NOTIFY_PLAYBACK_STOP_CHANNEL, playback, guid, row))
            return;
    }
    if (!livePlaying && !playbackPlaying)
        kvExportModel()->startCurDownload(row);
}

bool HomePageUI::confirmStopPlaying(bool playing, const QString& question, int type, KvPage* page,
                                    const QString& guid, int row)
{
    if (!playing)
        return false;
    const QPointer<KvPage> target = page;
    const int answer = KvMessageBox::question(this, question, tr("Note"), QMessageBox::Yes | QMessageBox::No,
                                              QMessageBox::NoButton);
    if (answer != QMessageBox::Yes) {
        kvExportModel()->pauseDownload(row);
        return true;
    }
    // The page may have gone while the question was open.
    if (target && m_pPageStack && m_pPageStack->indexOf(target) >= 0) {
        QString channel = guid;
        KV::_NOTIFY_PARAM record;
        record.type = type;
        record.data = &channel;
        target->setNotify(&record);
    }
    QThread::msleep(kReleaseChannelMs);
    kvExportModel()->startCurDownload(row);
    return false;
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
