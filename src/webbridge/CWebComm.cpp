#include "CWebComm.h"

#include "CMessageBox.h"
#include "CWebPage.h"
#include "HostCommand.h"
#include "ImageDialog.h"
#include "KvLogging.h"
#include "PlayVideoDialog.h"
#include "RelayText.h"
#include "WebFileOps.h"
#include "WebOrigin.h"
#include "WebViewDataCenter.h"

#include <QAudioOutput>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMediaPlayer>
#include <QScreen>
#include <QUrl>
#include <QWebEnginePage>
#include <QWidget>

#include <optional>

namespace {

QString startFolder(const QString& originalPath)
{
    return originalPath.isEmpty() ? QDir::toNativeSeparators(QDir::currentPath()) : originalPath;
}

} // namespace

CWebComm::CWebComm(QObject* parent) : QObject(parent) {}

CWebComm::~CWebComm() = default;

void CWebComm::attachPage(QWebEnginePage* page)
{
    m_pPage = page;
    m_bPageAttached = true;
}

bool CWebComm::callerAllowed(const char* method) const
{
    if (!m_bPageAttached)
        return true;
    if (m_pPage && WebOrigin::isServiceOrigin(m_pPage->url()))
        return true;
    qCDebug(lcWebBridge) << "CWebComm:" << method << "refused for a page of another origin:"
                         << (m_pPage ? WebOrigin::originForLog(m_pPage->url()) : QStringLiteral("(no page)"));
    return false;
}

QString CWebComm::BrowseFilePath(const QString& originalPath)
{
    if (!callerAllowed("BrowseFilePath"))
        return {};
    QWidget owner;
    const QString chosen = QFileDialog::getExistingDirectory(&owner, QString(), startFolder(originalPath),
                                                             QFileDialog::ShowDirsOnly);
    return chosen.isEmpty() ? originalPath : chosen;
}

QString CWebComm::BrowseFile(const QString& originalPath)
{
    if (!callerAllowed("BrowseFile"))
        return {};
    QWidget owner;
    const QString chosen = QFileDialog::getOpenFileName(&owner, QString(), startFolder(originalPath),
                                                        tr("Audio Files (*.mp3 *.wav);;All Files (*)"));
    return chosen.isEmpty() ? originalPath : chosen;
}

void CWebComm::PlaySoundFile(const QString& file)
{
    if (!callerAllowed("PlaySoundFile"))
        return;
    if (m_pPlayer) {
        m_pPlayer->deleteLater();
        m_pAudioOutput->deleteLater();
    }
    m_pPlayer = new QMediaPlayer(this);
    m_pAudioOutput = new QAudioOutput(this);
    m_pPlayer->setAudioOutput(m_pAudioOutput);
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
    std::vector<std::string> devices;
    WebViewDataCenter::StatusMap status;
    WebViewDataCenter::instance()->GetDevStatus(devices, status);
    return RelayText::devStatusJson(status);
}

QString CWebComm::GetDevSessionId(const QString& devId)
{
    if (!callerAllowed("GetDevSessionId"))
        return {};
    std::string sessionId;
    WebViewDataCenter::instance()->GetDevSessionId(devId.toStdString(), sessionId);
    return QString::fromStdString(sessionId);
}

void CWebComm::ShowPicture(const QString& filePath)
{
    if (!callerAllowed("ShowPicture"))
        return;
    ImageDialog viewer(filePath, nullptr);
    viewer.exec();
}

void CWebComm::PlayVideoFile(const QString& file)
{
    if (!callerAllowed("PlayVideoFile"))
        return;
    auto* player = new PlayVideoDialog(nullptr);
    player->setAttribute(Qt::WA_DeleteOnClose);
    player->show();
    player->playVideo(file);
}

void CWebComm::CopyFileFunc(const QString& command)
{
    if (!callerAllowed("CopyFileFunc"))
        return;
    qCDebug(lcWebBridge) << "CopyFileFunc command" << command;
    const std::optional<QList<WebFileOps::FileCopy>> copies = WebFileOps::fileCopiesOf(command);
    if (!copies) {
        qCWarning(lcWebBridge) << "Invalid JSON string";
        return;
    }
    for (const WebFileOps::FileCopy& copy : *copies) {
        if (WebFileOps::copyFile(copy.source, copy.target))
            WebViewDataCenter::instance()->NotifyInfoCenter(HostCommand::showTip(copy.target));
    }
}

void CWebComm::DelFileFunc(const QString& command)
{
    if (!callerAllowed("DelFileFunc"))
        return;
    const std::optional<QStringList> paths = WebFileOps::deletePathsOf(command);
    if (!paths) {
        qCWarning(lcWebBridge) << "Invalid JSON string";
        return;
    }
    for (const QString& path : *paths) {
        const QFileInfo file(path);
        if (file.exists() && !file.isDir())
            QFile::remove(file.filePath());
    }
}

bool CWebComm::ShowDevAlarmTips(const QString& msg)
{
    if (!callerAllowed("ShowDevAlarmTips"))
        return false;
    QDialog owner;
    auto* box = new CMessageBox(&owner);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize free = screen->size() - box->size();
        box->move(free.width() / 2, free.height() / 2);
    }
    return box->execPrompt(msg);
}

void CWebComm::GetUserToken()
{
    if (!callerAllowed("GetUserToken"))
        return;
    WebViewDataCenter::instance()->NotifyInfoCenter(HostCommand::getUserToken());
}

void CWebComm::SetDownloadPath(const QString& filePath)
{
    if (!callerAllowed("SetDownloadPath"))
        return;
    g_webDownloadPath = filePath;
}

int CWebComm::AfterSnapshot(const QString& base64, const QString& channelId, int time,
                            const QString& filePath)
{
    if (!callerAllowed("AfterSnapshot"))
        return -1;
    qCDebug(lcWebBridge) << "filePath:" << filePath;
    const std::optional<QByteArray> image = WebFileOps::snapshotPayload(base64);
    const QString folder = WebFileOps::folderOf(filePath);
    qCDebug(lcWebBridge) << "filePath:" << filePath << "path" << folder;
    if (folder.isEmpty())
        return -1;
    if (!image) {
        qCDebug(lcWebBridge) << "AfterSnapshot: the picture is not a Base64 data URL";
        return -1;
    }
    WebFileOps::makePath(folder);
    const QString target = WebFileOps::toNativePath(filePath);
    if (!WebFileOps::writeWholeFile(target, *image)) {
        qCDebug(lcWebBridge) << "AfterSnapshot: could not write" << target;
        return -1;
    }
    WebViewDataCenter::instance()->NotifyInfoCenter(HostCommand::afterSnapshot(filePath, channelId, time));
    return 0;
}

void CWebComm::ReleaseWebPage(const QString& url)
{
    Q_UNUSED(url)
}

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
    return NotifyToHostSync(msg, 300);
}

int CWebComm::RequestToVmsServer(int cmd, const QString& msg, const QString& sn, const QString& devid)
{
    if (!callerAllowed("RequestToVmsServer"))
        return -1;
    return WebViewDataCenter::instance()->RequestToServer(cmd, msg.toStdString(), sn.toStdString(),
                                                          devid.toStdString());
}

QString CWebComm::RequestToVmsServerSync(int cmd, const QString& msg, const QString& devid, int timeout)
{
    if (!callerAllowed("RequestToVmsServerSync"))
        return {};
    QString answer;
    WebViewDataCenter::instance()->RequestToServerSync(cmd, msg.toStdString(), devid.toStdString(), timeout,
                                                       answer);
    return answer;
}

QString CWebComm::RequestToVmsServerSync(int cmd, const QString& msg, const QString& devid)
{
    return RequestToVmsServerSync(cmd, msg, devid, 300);
}
