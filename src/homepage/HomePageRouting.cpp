#include "homepage/HomePageUI.h"

#include "CarouseModel.h"
#include "ClientData.h"
#include "ExportModel.h"
#include "IClientUiElement.h"
#include "IPfClientSdk.h"
#include "KvLogic.h"
#include "KvMessageBox.h"
#include "KvPage.h"
#include "LibWebCommMgr.h"
#include "LocalPlayBackVideoModel.h"
#include "ParamsMgr.h"
#include "PlayBackVideoModel.h"
#include "PlayPageBase.h"
#include "VideoModel.h"
#include "common/KvLogging.h"
#include "homepage/ClientRestart.h"
#include "homepage/DetachedPageWindow.h"
#include "homepage/HomePageRules.h"
#include "webbridge/WebViewDataCenter.h"

#include <QMessageBox>
#include <QStackedWidget>
#include <QThread>

#include <mutex>

// What the SDK's callables hold of the home page. The SDK keeps its copies for the life
// of the process and calls them on its own threads, so a callable must never reach a home
// page that is gone: the destructor clears home under the mutex, which also waits for a
// callback that is running.
struct SdkCallbackGuard
{
    std::mutex mutex;
    HomePageUI* home = nullptr;
};

namespace {

// How long the pages are given to release a channel before its download starts.
constexpr unsigned long kReleaseChannelMs = 500;

// Who receives a notification record of the open pages of the stack.
enum class NotifyReceivers
{
    None,
    PlayPages, // live view, then remote playback
    LiveView,
    RemotePlayback,
    CurrentPage, // unless the home page is shown
};

NotifyReceivers receiversOf(int type)
{
    switch (type) {
    case KV::NOTIFY_LOADING_STAGE:
    case KV::NOTIFY_LOGIN_STATE:
    case KV::NOTIFY_LOGOUT_STATE:
        return NotifyReceivers::None;
    case KV::NOTIFY_PLAY_STATE:
    case KV::NOTIFY_RECORD_STATE:
    case KV::NOTIFY_DEVICE_TREE_CHANGED:
    case KV::NOTIFY_CHANNEL_NAME_CHANGED:
    case KV::NOTIFY_DEVICE_STATUS:
        return NotifyReceivers::PlayPages;
    case KV::NOTIFY_LIVE_STOP_CHANNEL:
        return NotifyReceivers::LiveView;
    case KV::NOTIFY_PLAYBACK_STOP_CHANNEL:
    case KV::NOTIFY_PLAYBACK_TIME:
    case KV::NOTIFY_PLAYBACK_DOWNLOAD:
        return NotifyReceivers::RemotePlayback;
    default:
        return NotifyReceivers::CurrentPage;
    }
}

void deliver(KvPage* page, const KV::_NOTIFY_PARAM* record)
{
    if (page)
        page->setNotify(record);
}

} // namespace

void HomePageUI::dispatchNotify(const KV::_NOTIFY_PARAM* record)
{
    // The stack is forgotten while the home page is being destroyed.
    if (!m_pPageStack || !record)
        return;
    switch (receiversOf(record->type)) {
    case NotifyReceivers::None:
        return;
    case NotifyReceivers::PlayPages:
        deliver(findPage(KV::PAGE_LIVE_VIEW), record);
        deliver(findPage(KV::PAGE_REMOTE_PLAYBACK), record);
        return;
    case NotifyReceivers::LiveView:
        deliver(findPage(KV::PAGE_LIVE_VIEW), record);
        return;
    case NotifyReceivers::RemotePlayback:
        deliver(findPage(KV::PAGE_REMOTE_PLAYBACK), record);
        return;
    case NotifyReceivers::CurrentPage:
        if (m_pPageStack->currentIndex() > 0)
            deliver(qobject_cast<KvPage*>(m_pPageStack->currentWidget()), record);
        return;
    }
}

void HomePageUI::updateDeviceStatus(const QString& devId)
{
    if (!m_pPageStack || !m_pPageStack->currentWidget())
        return;
    // The record goes through the client's notification hub, which hands it to the open
    // pages here and to the pages of the detached windows.
    QString device = devId;
    KV::_NOTIFY_PARAM record;
    record.type = KV::NOTIFY_DEVICE_STATUS;
    record.data = &device;
    IClientUiElement::notify(&record);
}

void HomePageUI::registerSdkCallbacks()
{
    m_pCallbackGuard = std::make_shared<SdkCallbackGuard>();
    m_pCallbackGuard->home = this;
    const std::shared_ptr<SdkCallbackGuard> guard = m_pCallbackGuard;
    IPfClientSdk* sdk = KvLogic::clientSdk();
    IPfRequest* requests = sdk->requestInterface();
    requests->setDevStatusCallback([guard](PfDevStatusMap& status) {
        std::lock_guard<std::mutex> lock(guard->mutex);
        if (guard->home)
            guard->home->DevStatusCallback(status);
    });
    requests->setChannelNameCallback(
        [guard](const std::string& channelId, int channelNo, const std::string& name, void* user) {
            std::lock_guard<std::mutex> lock(guard->mutex);
            if (guard->home)
                guard->home->ChannelNameCallback(channelId, channelNo, name, user);
        },
        nullptr);
    sdk->notifyInterface()->setDataCacheCallback([guard](const std::string& key, const std::string& value) {
        std::lock_guard<std::mutex> lock(guard->mutex);
        if (guard->home)
            guard->home->DataCacheCallback(key, value);
    });
    requests->setResponseCallback([guard](__tagPfCommand* response) {
        std::lock_guard<std::mutex> lock(guard->mutex);
        if (guard->home)
            guard->home->ServerResponseCallback(response);
    });
}

void HomePageUI::releaseSdkCallbacks()
{
    if (!m_pCallbackGuard)
        return;
    std::lock_guard<std::mutex> lock(m_pCallbackGuard->mutex);
    m_pCallbackGuard->home = nullptr;
}

void HomePageUI::DevStatusCallback(PfDevStatusMap& status)
{
    // Runs on an SDK thread: only the client data's setters and the relay, both safe there.
    ClientData* data = kvClientData();
    for (const auto& [deviceId, channels] : status) {
        for (const auto& [channelNo, state] : channels)
            data->SetDeviceState(deviceId, channelNo, state);
    }
    WebViewDataCenter::instance()->NotifyDevStatus(status);
}

void HomePageUI::ChannelNameCallback(const std::string& channelId, int channelNo, const std::string& name,
                                     void* user)
{
    Q_UNUSED(user);
    qCDebug(lcHomePage).nospace() << "channelId:" << QString::fromUtf8(channelId.c_str())
                                  << " channelNo:" << channelNo
                                  << " name:" << QString::fromUtf8(name.c_str());
    kvClientData()->SetNodeName(channelId, channelNo, name);
}

void HomePageUI::ServerResponseCallback(__tagPfCommand* response)
{
    WebViewDataCenter::instance()->NotifyServerResponse(response);
}

void HomePageUI::DataCacheCallback(const std::string& key, const std::string& value)
{
    // Runs on an SDK thread: widgets and timers are reached through the signals only.
    using HomePageRules::NotifyAction;
    switch (HomePageRules::notifyActionOf(key)) {
    case NotifyAction::RefreshDevices:
        onDeviceTreeNotify(key, value);
        break;
    case NotifyAction::RefreshSystem:
        emit sig_updateSystemData();
        break;
    case NotifyAction::ChannelRenamed: {
        const HomePageRules::NodeChange change = HomePageRules::parseNodeChange(value);
        kvClientData()->SetNodeName(change.guid, change.displayName);
        kvVideoModel()->updateChannelStatus();
        kvPlayBackVideoModel()->updateChannelStatus();
        kvLocalPlayBackVideoModel()->updateChannelStatus();
        break;
    }
    case NotifyAction::DeviceChanged: {
        const HomePageRules::NodeChange change = HomePageRules::parseNodeChange(value);
        kvClientData()->SetNodeParam(change.guid.toStdString(), change.displayName.toStdString(),
                                     change.httpPort, change.userName.toStdString(),
                                     change.password.toStdString());
        break;
    }
    case NotifyAction::GroupRenamed: {
        const HomePageRules::NodeChange change = HomePageRules::parseNodeChange(value);
        kvClientData()->SetNodeName(change.guid, change.displayName);
        break;
    }
    case NotifyAction::DiskFull:
        emit sig_localrecord_diskfull();
        break;
    case NotifyAction::UserStatus:
        onUserStatusNotify(key, value);
        break;
    case NotifyAction::None:
        break;
    }
    WebViewDataCenter::instance()->NotifyDataCache(key, value);
}

void HomePageUI::onDeviceTreeNotify(const std::string& key, const std::string& value)
{
    emit sig_updateAllDeviceStatus();
    if (key == "vms.notify.device.2")
        emit sig_updateDeviceStatus(HomePageRules::parseNodeChange(value).guid);
    // An ordinary user's rights depend on the devices; the super administrator has all.
    if (key == "vms.notify.device.0" && kvLibWebCommMgr()->getUserType() != KV::USER_TYPE_SUPER_ADMINISTRATOR)
        kvLibWebCommMgr()->getGetUserInfo();
}

void HomePageUI::onUserStatusNotify(const std::string& key, const std::string& value)
{
    qCDebug(lcHomePage) << "notification" << QString::fromStdString(key);
    if (!HomePageRules::endsOwnSession(value, kvLibWebCommMgr()->getUserToken()))
        return;
    // The service ended this session: back to the login, where the user types again.
    qCDebug(lcHomePage) << "Restart";
    ParamsMgr::setRememberPsw(false);
    ParamsMgr::setAutoLogin(false);
    ClientRestart::requestExit(ClientRestart::kReloginExitCode);
}

void HomePageUI::updateAllDeviceStatus()
{
    ClientData* data = kvClientData();
    data->Init();
    kvVideoModel()->reSetDeviceTreeNode(data->GetPreviewTree());
    kvPlayBackVideoModel()->reSetDeviceTreeNode(data->GetRemotePlaybackTree());
    kvLocalPlayBackVideoModel()->reSetDeviceTreeNode(data->GetLocalPlaybackTree());
    kvCarouseModel()->reSetDeviceTreeNode(data->GetCarouselTree());
    PfDevStatusMap status;
    KvLogic::clientSdk()->requestInterface()->getDeviceStatus({}, status);
    DevStatusCallback(status);
}

QList<KvPage*> HomePageUI::pagesOfType(int pageType) const
{
    QList<KvPage*> pages;
    if (KvPage* page = findPage(pageType))
        pages << page;
    for (const DetachedPageWindow* window : DetachedPageWindow::all()) {
        KvPage* page = window->shownPage();
        if (page && page->pageData().pageType == pageType)
            pages << page;
    }
    return pages;
}

QWidget* HomePageUI::questionParent(int pageType, const QString& guid)
{
    // Over the window where the channel plays, so that the user sees the question there.
    const std::string channel = guid.toStdString();
    const QList<KvPage*> pages = pagesOfType(pageType);
    for (KvPage* page : pages) {
        const auto* playPage = qobject_cast<PlayPageBase*>(page);
        if (playPage && playPage->tileOf(channel))
            return m_pPageStack->indexOf(page) >= 0 ? static_cast<QWidget*>(this) : page->window();
    }
    if (pages.isEmpty() || m_pPageStack->indexOf(pages.first()) >= 0)
        return this;
    return pages.first()->window();
}

void HomePageUI::slots_p2pDownLoad(char* channelGuid, int row)
{
    if (!channelGuid || !m_pPageStack)
        return;
    // The guid points into the task, which a page may remove while a question is open.
    const QString guid = QString::fromUtf8(channelGuid);
    const QByteArray channel = guid.toUtf8();
    // A channel counts as playing while a live view or playback page is open to give it
    // up: in the stack or in a detached window.
    const bool livePlaying =
        !pagesOfType(KV::PAGE_LIVE_VIEW).isEmpty() && kvVideoModel()->isPlaying(channel.constData());
    if (confirmStopPlaying(livePlaying,
                           tr("Enabling the download feature will disable the preview.Continue?"),
                           KV::NOTIFY_LIVE_STOP_CHANNEL, KV::PAGE_LIVE_VIEW, guid, row))
        return;
    const bool playbackPlaying = !pagesOfType(KV::PAGE_REMOTE_PLAYBACK).isEmpty() &&
                                 kvPlayBackVideoModel()->isPlaying(channel.constData());
    if (confirmStopPlaying(playbackPlaying,
                           tr("Enabling the download feature will disable remote playback.Continue?"),
                           KV::NOTIFY_PLAYBACK_STOP_CHANNEL, KV::PAGE_REMOTE_PLAYBACK, guid, row))
        return;
    if (!livePlaying && !playbackPlaying)
        kvExportModel()->startCurDownload(row);
}

bool HomePageUI::confirmStopPlaying(bool playing, const QString& question, int type, int pageType,
                                    const QString& guid, int row)
{
    if (!playing)
        return false;
    const int answer = KvMessageBox::question(questionParent(pageType, guid), question, tr("Note"),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer != QMessageBox::Yes) {
        kvExportModel()->pauseDownload(row);
        return true;
    }
    // Taken again after the answer: a page may have gone, or been detached, meanwhile.
    QString channel = guid;
    KV::_NOTIFY_PARAM record;
    record.type = type;
    record.data = &channel;
    for (KvPage* page : pagesOfType(pageType))
        static_cast<IClientUiElement*>(page)->setNotify(&record);
    QThread::msleep(kReleaseChannelMs);
    kvExportModel()->startCurDownload(row);
    return false;
}
