#pragma once

#include "KvLogicGlobal.h"

#include <QObject>

class IPfClientSdk;

// The link of one client SDK as signals on the thread that made this object (the GUI
// thread), so that widgets follow it without polling. The link is lost when it has been
// up since the SDK's last start and is down now: the service stopped, closed the link or
// stopped answering its heartbeat. A stop() of the SDK (logout, switch of user) is no
// loss: it ends the link.
//
// The SDK must outlive this object.
class KVLOGIC_EXPORT SdkLinkState : public QObject
{
    Q_OBJECT
public:
    explicit SdkLinkState(IPfClientSdk* sdk, QObject* parent = nullptr);
    ~SdkLinkState() override;

    bool isUp() const { return m_up; }
    bool isLost() const { return m_lost; }

    // The state of the process-wide SDK (KvLogic::clientSdk()), made on the first call
    // (GUI thread) as a child of the application object; null without one.
    static SdkLinkState* processWide();

signals:
    // The link went down after having been up.
    void linkLost();
    // The link is up again after linkLost().
    void linkRestored();
    // The SDK was stopped: no link, and none is lost.
    void linkEnded();

private:
    void apply(int change);

    IPfClientSdk* m_sdk;
    int m_listenerId = 0;
    bool m_up = false;
    bool m_wasUp = false; // up at least once since the SDK's start
    bool m_lost = false;
};
