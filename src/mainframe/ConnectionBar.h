#pragma once

#include "common/KvMainFrameGlobal.h"

#include <QElapsedTimer>
#include <QWidget>

class LinkShade;
class QLabel;
class QTimer;
class SdkLinkState;

// The band under the title bar that shows the link to the local service. It follows the
// link's signals (SdkLinkState), it does not poll: once the link has been up, a link that
// goes down shows "Connection to the local service lost. Reconnecting..." with the time
// since, which ticks once a second while the band says so, and dims the watched area (the
// pages and the live view, LinkShade): a click there is refused with a corner notice.
// When the link is back the band says "Reconnected" for kReconnectedMs, the area takes
// input again and reconnected() is emitted so that the pages load their data again.
// Hidden, and without any timer running, while the link is up.
class KVMAINFRAME_EXPORT ConnectionBar : public QWidget
{
    Q_OBJECT
public:
    ConnectionBar(SdkLinkState* link, QWidget* dimmed, QWidget* parent);

    bool isLinkLost() const { return m_lost; }
    QString text() const;
    // The shade over the dimmed area (none before the link is first lost); visible while
    // the link is lost.
    QWidget* shade() const;
    // A timer of the band is running (the time since, or the "Reconnected" notice).
    bool isTicking() const;

    static constexpr int kTickMs = 1000;
    static constexpr int kReconnectedMs = 3000;

signals:
    void linkLost();
    void reconnected();

private:
    void showLost();
    void showReconnected();
    void showEnded();
    void updateLostText();

    LinkShade* m_shade = nullptr;
    QLabel* m_label = nullptr;
    QTimer* m_tickTimer = nullptr;
    QTimer* m_hideTimer = nullptr;
    QElapsedTimer m_lostSince;
    bool m_lost = false;
};
