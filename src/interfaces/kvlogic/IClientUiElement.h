#pragma once

#include "KvLogicGlobal.h"
#include "KvTypes.h"

#include <functional>

// A UI element (page, detached window) that receives notification records and SDK events.
//
// The static pair setNotifyCallBack / notify is the client's notification hub: notify()
// hands a record to the one registered callback (the main window) on the GUI thread; when
// called from another thread it waits until the GUI thread has run the callback, so the
// record stays valid for the whole delivery.
//
// The virtual operations record what the element was set to (tab type, state type, mode),
// readable through currentTabType() and friends; overrides should call the base so that
// the recorded values stay true.
class KVLOGIC_EXPORT IClientUiElement
{
public:
    // (record, user value given at registration) -> 0 when handled.
    using NotifyCallBack = std::function<int(const KV::_NOTIFY_PARAM* record, void* user)>;

    IClientUiElement() = default;
    virtual ~IClientUiElement();

    // Replaces the registered callback; an empty callable unregisters.
    static void setNotifyCallBack(NotifyCallBack callback, void* user);
    // Result of the callback, or -1 for a null record or no callback.
    static int notify(const KV::_NOTIFY_PARAM* record);

    // Whether the element agrees to switch to tabType / stateType (default: yes).
    virtual bool preSetTab(int tabType);
    virtual bool preSetState(int stateType);
    virtual void setTab(int tabType);
    virtual void setState(int stateType);
    virtual void setMode(KV::ModeType mode);
    // Prepares the element: records tab and state type and marks it initialised.
    virtual void init(int tabType, int stateType, void* data);
    virtual void unInit(void* data);
    // Default: acts on the display-mode record (kind 42) by calling setMode.
    virtual void setNotify(const KV::_NOTIFY_PARAM* record);
    // Default: hands the record back, since the element does not use it. An override owns
    // the record and hands it back itself.
    virtual void setEvent(JW_EVENT_INFO* eventInfo, int eventNum, int channelIndex);
    // Re-applies the user's rights to the element (default: nothing to apply).
    virtual void rightControl();
    // A menu command of the element (default: none handled).
    virtual void menu(int menuId, void* data);
    // Returns to the normal display mode.
    virtual void restore();

    int currentTabType() const { return m_tabType; }
    int currentStateType() const { return m_stateType; }
    KV::ModeType currentMode() const { return m_mode; }
    bool isInitialised() const { return m_initialised; }

private:
    int m_tabType = 0;
    int m_stateType = 0;
    KV::ModeType m_mode = KV::MODE_NORMAL;
    bool m_initialised = false;
};
