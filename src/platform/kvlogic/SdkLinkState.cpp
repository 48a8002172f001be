#include "SdkLinkState.h"

#include "IPfClientSdk.h"
#include "KvLogic.h"

#include <QCoreApplication>
#include <QPointer>

SdkLinkState::SdkLinkState(IPfClientSdk* sdk, QObject* parent) : QObject(parent), m_sdk(sdk)
{
    // The listener runs on the SDK's threads: it only posts the change to this object,
    // and is removed before this object goes.
    m_listenerId = m_sdk->addLinkListener([this](IPfClientSdk::LinkChange change) {
        const int value = int(change);
        QMetaObject::invokeMethod(
            this, [this, value] { apply(value); }, Qt::QueuedConnection);
    });
    // A link already up (the session's) is up from now on; the posted changes that follow
    // repeat it at most, which changes nothing.
    if (m_sdk->isConnected())
        apply(int(IPfClientSdk::LinkChange::Up));
}

SdkLinkState::~SdkLinkState()
{
    m_sdk->removeLinkListener(m_listenerId);
}

void SdkLinkState::apply(int change)
{
    switch (IPfClientSdk::LinkChange(change)) {
    case IPfClientSdk::LinkChange::Up: {
        if (m_up)
            return;
        m_up = true;
        m_wasUp = true;
        const bool wasLost = m_lost;
        m_lost = false;
        if (wasLost)
            emit linkRestored();
        return;
    }
    case IPfClientSdk::LinkChange::Down:
        if (!m_up)
            return;
        m_up = false;
        m_lost = m_wasUp;
        if (m_lost)
            emit linkLost();
        return;
    case IPfClientSdk::LinkChange::Stopped: {
        const bool had = m_up || m_lost;
        m_up = false;
        m_wasUp = false;
        m_lost = false;
        if (had)
            emit linkEnded();
        return;
    }
    }
}

SdkLinkState* SdkLinkState::processWide()
{
    static QPointer<SdkLinkState> state;
    QCoreApplication* app = QCoreApplication::instance();
    if (!state && app)
        state = new SdkLinkState(KvLogic::clientSdk(), app);
    return state;
}
