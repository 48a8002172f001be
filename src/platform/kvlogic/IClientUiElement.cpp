/*
 * Supplies the default behaviour of a client UI element and the one process-wide callback through
 * which elements pass records to their host. notify() may be called from any thread and runs the
 * callback on the GUI thread. The setters only store state, which init() fills in and setNotify()
 * updates on a mode change.
 */
#include "IClientUiElement.h"

#include "JwEventHelper.h"
#include "KvAssert.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <mutex>

namespace {

struct NotifyRegistry
{
    std::mutex mutex;
    IClientUiElement::NotifyCallBack callback;
    void* user = nullptr;
};

NotifyRegistry& notifyRegistry()
{
    static NotifyRegistry registry;
    return registry;
}

} // namespace

IClientUiElement::~IClientUiElement() = default;

void IClientUiElement::setNotifyCallBack(NotifyCallBack callback, void* user)
{
    NotifyRegistry& registry = notifyRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.callback = std::move(callback);
    registry.user = user;
}

int IClientUiElement::notify(const KV::_NOTIFY_PARAM* record)
{
    KV_ASSERT(record, return -1);
    NotifyCallBack callback;
    void* user = nullptr;
    {
        NotifyRegistry& registry = notifyRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        // Copied so that the callback runs without the lock and may itself call
        // setNotifyCallBack() or notify().
        callback = registry.callback;
        user = registry.user;
    }
    if (!callback)
        return -1;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return callback(record, user);
    // The callback touches widgets: run it on the GUI thread and wait, because the record
    // belongs to the caller and is only valid until we return.
    int result = -1;
    // The GUI thread must be running its event loop: a caller that holds something the GUI thread
    // is waiting for would deadlock here.
    QMetaObject::invokeMethod(
        app, [&callback, record, user, &result] { result = callback(record, user); },
        Qt::BlockingQueuedConnection);
    return result;
}

bool IClientUiElement::preSetTab(int)
{
    return true;
}

bool IClientUiElement::preSetState(int)
{
    return true;
}

void IClientUiElement::setTab(int tabType)
{
    m_tabType = tabType;
}

void IClientUiElement::setState(int stateType)
{
    m_stateType = stateType;
}

void IClientUiElement::setMode(KV::ModeType mode)
{
    m_mode = mode;
}

void IClientUiElement::init(int tabType, int stateType, void*)
{
    setTab(tabType);
    setState(stateType);
    m_initialised = true;
}

void IClientUiElement::unInit(void*)
{
    m_initialised = false;
}

void IClientUiElement::setNotify(const KV::_NOTIFY_PARAM* record)
{
    // For a mode change `data` must point to an int32_t; records of other types are ignored.
    if (record && record->type == KV::NOTIFY_MODE_CHANGE && record->data)
        setMode(static_cast<KV::ModeType>(*static_cast<const int32_t*>(record->data)));
}

void IClientUiElement::setEvent(JW_EVENT_INFO* eventInfo, int, int)
{
    // The element owns the record it is given, so an override must release it too.
    JwEventHelper::releaseEventInfo(eventInfo);
}

void IClientUiElement::rightControl() {}

void IClientUiElement::menu(int, void*) {}

void IClientUiElement::restore()
{
    setMode(KV::MODE_NORMAL);
}
