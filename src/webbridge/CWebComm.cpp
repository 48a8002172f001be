/*
 * Answers the calls a web page makes over its channel and passes them on: to file choosers and the
 * client's dialogs, to file operations, to a media player, or to WebViewDataCenter for the host
 * and the server. Calls that do work go through callerAllowed first, and those that copy, delete
 * or save files also put their paths to ClientFolders. The choosers feed that second check, since
 * what the user picks in them is remembered there as permitted.
 */
#include "webbridge/CWebComm.h"

#include "SkinMgr.h"
#include "common/KvLogging.h"
#include "webbridge/CWebPage.h"
#include "webbridge/ClientFolders.h"
#include "webbridge/HostCommand.h"
#include "webbridge/PageDialogs.h"
#include "webbridge/RelayText.h"
#include "webbridge/WebFileOps.h"
#include "webbridge/WebOrigin.h"
#include "webbridge/WebViewDataCenter.h"

#include <QAudioOutput>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWidget>

#include <optional>

namespace {

// The client's windows for a page's request; without them (nothing installed the table)
// the request is refused, said once per request.
PageDialogs* pageDialogs(const char* call)
{
    // Null is an expected answer that callers must test for: ShowPicture and PlayVideoFile then do
    // nothing, and ShowDevAlarmTips answers false.
    PageDialogs* dialogs = PageDialogs::current();
    if (!dialogs)
        qCWarning(lcWebBridge) << call << "refused: no windows are installed for the pages' requests";
    return dialogs;
}

QString startFolder(const QString& originalPath)
{
    // An empty path opens the chooser in the process's working directory; a given one is passed on
    // as it stands.
    return originalPath.isEmpty() ? QDir::toNativeSeparators(QDir::currentPath()) : originalPath;
}

// The toolkit's own chooser with the skin's colours: a native one would follow the
// desktop's look and may be unreadable next to the client's dark windows.
QString chooseFile(const QString& folder, const QString& filter, QFileDialog::FileMode mode)
{
    // A parent that is never shown. It is declared before the dialog so that the dialog is
    // destroyed first; in the other order the owner would delete its child, which lives on the
    // stack.
    QWidget owner;
    QFileDialog dialog(&owner, QString(), folder, filter);
    dialog.setObjectName(QStringLiteral("clientFileDialog"));
    dialog.setFileMode(mode);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    // The five colours fill %1 to %5 in one pass, in the order of the arguments; %4 and %5 stand
    // in several places and are replaced in each.
    dialog.setStyleSheet(
        QStringLiteral("QFileDialog, QFileDialog QWidget{background-color:%1;color:%2;}"
                       "QFileDialog QLineEdit, QFileDialog QComboBox, QFileDialog QAbstractItemView{"
                       "background-color:%3;border:1px solid %4;selection-background-color:%5;"
                       "selection-color:white;}"
                       "QFileDialog QPushButton{border:1px solid %4;border-radius:2px;padding:4px 12px;}"
                       "QFileDialog QPushButton:default{background-color:%5;color:white;border:none;}")
            .arg(SkinMgr::dlgBackgroundColor(), SkinMgr::oneLevelTextColor(), SkinMgr::mainBackgroundColor(),
                 SkinMgr::dlgBorderColor(), SkinMgr::btnColor()));
    // exec() runs a nested event loop, so other events can be handled before the user has
    // answered.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // value(0) gives an empty string for an empty list, so callers have one test for "nothing
    // chosen".
    return dialog.selectedFiles().value(0);
}

} // namespace

CWebComm::CWebComm(QObject* parent) : QObject(parent) {}

// The player and its audio output are children of this object, so Qt deletes them with it.
CWebComm::~CWebComm() = default;

// The page is not owned. The QPointer turns null when the page is destroyed, while the flag stays
// set, so a page that is gone leads to refusal and not back to the state before attaching.
void CWebComm::attachPage(QWebEnginePage* page)
{
    m_pPage = page;
    m_bPageAttached = true;
}

// Judged at each call by the page's address at that moment, so a page that has moved to another
// origin gets no further answers. The method name serves the log line only.
bool CWebComm::callerAllowed(const char* method) const
{
    if (!m_bPageAttached)
        return true;
    if (m_pPage && WebOrigin::isServicePage(m_pPage->url()))
        return true;
    qCDebug(lcWebBridge) << "CWebComm:" << method << "refused for a page that is not the service's own:"
                         << (m_pPage ? WebOrigin::originForLog(m_pPage->url()) : QStringLiteral("(no page)"));
    return false;
}

// A cancelled chooser gives back the path the page sent, so the page can store the result without
// losing its setting. A refused caller gets an empty string instead.
QString CWebComm::BrowseFilePath(const QString& originalPath)
{
    if (!callerAllowed("BrowseFilePath"))
        return {};
    const QString chosen = chooseFile(startFolder(originalPath), QString(), QFileDialog::Directory);
    // Also called after a cancel: an empty string does not resolve to a path, so nothing is
    // recorded.
    ClientFolders::rememberPickedFolder(chosen);
    return chosen.isEmpty() ? originalPath : chosen;
}

// Works like BrowseFilePath, but permits just the one file picked, not the folder around it.
QString CWebComm::BrowseFile(const QString& originalPath)
{
    if (!callerAllowed("BrowseFile"))
        return {};
    const QString chosen = chooseFile(
        startFolder(originalPath), tr("Audio Files (*.mp3 *.wav);;All Files (*)"), QFileDialog::ExistingFile);
    ClientFolders::rememberPickedFile(chosen);
    return chosen.isEmpty() ? originalPath : chosen;
}

QString CWebComm::BrowseVideoFile(const QString& originalPath)
{
    if (!callerAllowed("BrowseVideoFile"))
        return {};
    // The ";;" separates two filters; the first is the one in force when the chooser opens.
    const QString chosen =
        chooseFile(startFolder(originalPath), tr("Video Files (*.avi *.mp4 *.mkv *.mov *.ts);;All Files (*)"),
                   QFileDialog::ExistingFile);
    ClientFolders::rememberPickedFile(chosen);
    return chosen.isEmpty() ? originalPath : chosen;
}

void CWebComm::PlaySoundFile(const QString& file)
{
    if (!callerAllowed("PlaySoundFile"))
        return;
    // One player for the page, made at its first sound: an alarm page plays a sound for
    // every alarm, and a player (its decoder and audio sink) made for each one cost the
    // client memory all through a shift. A new sound replaces the one playing.
    if (!m_pPlayer) {
        m_pPlayer = new QMediaPlayer(this);
        m_pAudioOutput = new QAudioOutput(this);
        // A Qt 6 player without an audio output is silent, so the two are joined once, when they
        // are made.
        m_pPlayer->setAudioOutput(m_pAudioOutput);
    }
    // Stopping puts the position back to the start, so the same file sent again while it plays
    // begins anew.
    m_pPlayer->stop();
    m_pPlayer->setSource(QUrl::fromLocalFile(file));
    m_pPlayer->play();
    if (m_pPlayer->error() != QMediaPlayer::NoError)
        qCDebug(lcWebBridge) << "Error: " << m_pPlayer->errorString();
    else
        qCDebug(lcWebBridge) << "No Error";
}

QString CWebComm::GetDevStatus()
{
    if (!callerAllowed("GetDevStatus"))
        return {};
    // The call fills both a device list and a status map; only the map goes into the answer.
    std::vector<std::string> devices;
    WebViewDataCenter::StatusMap status;
    WebViewDataCenter::instance()->GetDevStatus(devices, status);
    return RelayText::devStatusJson(status);
}

QString CWebComm::GetDevSessionId(const QString& devId)
{
    if (!callerAllowed("GetDevSessionId"))
        return {};
    // Stays empty if the data centre writes nothing for this id, and the page then gets an empty
    // string.
    std::string sessionId;
    WebViewDataCenter::instance()->GetDevSessionId(devId.toStdString(), sessionId);
    return QString::fromStdString(sessionId);
}

void CWebComm::ShowPicture(const QString& filePath)
{
    if (!callerAllowed("ShowPicture"))
        return;
    if (PageDialogs* dialogs = pageDialogs("ShowPicture"))
        dialogs->showPicture(filePath);
}

void CWebComm::PlayVideoFile(const QString& file)
{
    if (!callerAllowed("PlayVideoFile"))
        return;
    if (PageDialogs* dialogs = pageDialogs("PlayVideoFile"))
        dialogs->playVideoFile(file);
}

// The command is read as a whole first, and after that each copy stands alone. If the second of
// three is refused, the first and third are still tried. The page gets no result; a successful
// copy shows only through its tip.
void CWebComm::CopyFileFunc(const QString& command)
{
    if (!callerAllowed("CopyFileFunc"))
        return;
    const std::optional<QList<WebFileOps::FileCopy>> copies = WebFileOps::fileCopiesOf(command);
    if (!copies) {
        qCWarning(lcWebBridge) << "Invalid JSON string";
        return;
    }
    qCDebug(lcWebBridge) << "CopyFileFunc command with" << copies->size() << "copies";
    for (const WebFileOps::FileCopy& copy : *copies) {
        // Reading a file through a copy is as much the page's as writing one.
        if (!ClientFolders::allows(copy.source) || !ClientFolders::allows(copy.target)) {
            qCWarning(lcWebBridge) << "CopyFileFunc: refused a copy from or to outside the client's folders";
            continue;
        }
        // The tip follows only a copy that copyFile reports as done, one for each file.
        if (WebFileOps::copyFile(copy.source, copy.target))
            WebViewDataCenter::instance()->NotifyInfoCenter(HostCommand::showTip(copy.target));
    }
}

void CWebComm::DelFileFunc(const QString& command)
{
    if (!callerAllowed("DelFileFunc"))
        return;
    const std::optional<QStringList> paths = WebFileOps::deletePathsOf(command);
    // No value means the command could not be read; an empty list is a readable command with
    // nothing to delete.
    if (!paths) {
        qCWarning(lcWebBridge) << "Invalid JSON string";
        return;
    }
    for (const QString& given : *paths) {
        // The path that is checked is the one deleted: both separators read as separators.
        const QString path = WebFileOps::toNativePath(given);
        if (!ClientFolders::allows(path)) {
            qCWarning(lcWebBridge) << "DelFileFunc: refused a path outside the client's folders";
            continue;
        }
        // Folders are left alone even when they lie inside a permitted place, and a file that is
        // already gone is passed over without a message.
        const QFileInfo file(path);
        if (file.exists() && !file.isDir())
            QFile::remove(file.filePath());
    }
}

// A refusal returns a future that is already finished with false, so the page is not left waiting
// for a prompt that will not open.
QFuture<bool> CWebComm::ShowDevAlarmTips(const QString& msg)
{
    if (!callerAllowed("ShowDevAlarmTips"))
        return QtFuture::makeReadyFuture(false);
    // The page gets its answer when the client's one prompt is answered; until then
    // neither the page nor the client waits in a nested loop.
    PageDialogs* dialogs = pageDialogs("ShowDevAlarmTips");
    return dialogs ? dialogs->promptAlarm(msg, this) : QtFuture::makeReadyFuture(false);
}

void CWebComm::GetUserToken()
{
    if (!callerAllowed("GetUserToken"))
        return;
    // The page gets nothing back from this call itself; it only sends the command on.
    WebViewDataCenter::instance()->NotifyInfoCenter(HostCommand::getUserToken());
}

void CWebComm::SetDownloadPath(const QString& filePath)
{
    if (!callerAllowed("SetDownloadPath"))
        return;
    // Downloads write files of the page's naming there: only a folder the user picked, or
    // one of the client's own, may be it.
    const QString folder = WebFileOps::toNativePath(filePath);
    // An empty folder skips the check and clears the setting, after which downloads ask the user
    // for a place again.
    if (!folder.isEmpty() && !ClientFolders::allowsDownloadFolder(folder)) {
        qCWarning(lcWebBridge) << "SetDownloadPath: refused a folder the user did not pick";
        return;
    }
    // Shared by the whole process: it applies to the downloads of other pages too, and through
    // ClientFolders::downloadFolder it becomes a place where the file calls may work.
    g_webDownloadPath = folder;
}

// Returns 0 once the picture is written and -1 for every refusal or failure, so the page cannot
// tell the reasons apart; some of them appear in the log.
int CWebComm::AfterSnapshot(const QString& base64, const QString& channelId, int time,
                            const QString& filePath)
{
    if (!callerAllowed("AfterSnapshot"))
        return -1;
    const std::optional<QByteArray> image = WebFileOps::snapshotPayload(base64);
    const QString folder = WebFileOps::folderOf(filePath);
    if (folder.isEmpty())
        return -1;
    if (!image) {
        qCDebug(lcWebBridge) << "AfterSnapshot: the picture is not a Base64 data URL";
        return -1;
    }
    // Both the bytes and the name must be a picture's: picture data under another suffix is
    // refused, and so is other data under a picture suffix.
    if (!WebFileOps::isPicture(*image) || !WebFileOps::hasPictureSuffix(filePath)) {
        qCWarning(lcWebBridge) << "AfterSnapshot: refused data or a name that is not a picture's";
        return -1;
    }
    // This converted path is both the one checked and the one written. The notice at the end
    // carries filePath as the page sent it.
    const QString target = WebFileOps::toNativePath(filePath);
    if (!ClientFolders::allowsSnapshot(target)) {
        qCWarning(lcWebBridge) << "AfterSnapshot: refused a path outside the snapshot folder";
        return -1;
    }
    // Comes after the checks, so that a refused call leaves no new folder behind. If the folder
    // cannot be made, the write below fails and gives -1.
    WebFileOps::makePath(folder);
    if (!WebFileOps::writeWholeFile(target, *image)) {
        qCDebug(lcWebBridge) << "AfterSnapshot: could not write the picture";
        return -1;
    }
    WebViewDataCenter::instance()->NotifyInfoCenter(HostCommand::afterSnapshot(filePath, channelId, time));
    return 0;
}

// Accepts the call and does nothing, so it needs no caller check.
void CWebComm::ReleaseWebPage(const QString& url)
{
    Q_UNUSED(url)
}

// Apart from the -1 of a refusal, the result is the data centre's own, handed through unchanged.
int CWebComm::NotifyToHost(const QString& msg, const QString& sn)
{
    if (!callerAllowed("NotifyToHost"))
        return -1;
    return WebViewDataCenter::instance()->NotifyToHost(msg, sn);
}

QString CWebComm::NotifyToHostSync(const QString& msg, int timeout)
{
    if (!callerAllowed("NotifyToHostSync"))
        return {};
    return WebViewDataCenter::instance()->NotifyToHostEx(msg, timeout);
}

QString CWebComm::NotifyToHostSync(const QString& msg)
{
    // Uses 300 as the timeout, in the unit NotifyToHostEx takes. The caller check is left to the
    // longer overload.
    return NotifyToHostSync(msg, 300);
}

int CWebComm::RequestToVmsServer(int cmd, const QString& msg, const QString& sn, const QString& devid)
{
    if (!callerAllowed("RequestToVmsServer"))
        return -1;
    // toStdString() converts to UTF-8, so text outside ASCII reaches the data centre in that
    // encoding.
    return WebViewDataCenter::instance()->RequestToServer(cmd, msg.toStdString(), sn.toStdString(),
                                                          devid.toStdString());
}

QString CWebComm::RequestToVmsServerSync(int cmd, const QString& msg, const QString& devid, int timeout)
{
    if (!callerAllowed("RequestToVmsServerSync"))
        return {};
    // Remains empty if nothing is filled in, so a refused request and one without an answer look
    // the same to the page.
    QString answer;
    WebViewDataCenter::instance()->RequestToServerSync(cmd, msg.toStdString(), devid.toStdString(), timeout,
                                                       answer);
    return answer;
}

QString CWebComm::RequestToVmsServerSync(int cmd, const QString& msg, const QString& devid)
{
    // Same default of 300 as in NotifyToHostSync; the longer overload checks the caller.
    return RequestToVmsServerSync(cmd, msg, devid, 300);
}

#include "moc_CWebComm.cpp"
