#include "HomePageUI.h"

#include "IClientUiElement.h"
#include "KvPage.h"

#include <QStackedWidget>

namespace {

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
