#pragma once

#include "common/KvMainFrameGlobal.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QTimer;

// The band under the title bar that shows the link to the local service. It asks linkUp()
// every kPollMs; once the link has been up, a link that goes down shows "Connection to the
// local service lost. Reconnecting..." with the time since, dims the watched area (the
// pages and the live view) and takes its input: a click there is refused with a corner
// notice. When the link is back the band says "Reconnected" for kReconnectedMs, the area
// takes input again and reconnected() is emitted so that the pages load their data again.
// Hidden while the link is up.
class KVMAINFRAME_EXPORT ConnectionBar : public QWidget
{
    Q_OBJECT
public:
    using LinkProbe = std::function<bool()>;

    ConnectionBar(LinkProbe linkUp, QWidget* dimmed, QWidget* parent);

    bool isLinkLost() const { return m_lost; }
    QString text() const;
    // The shade over the dimmed area (none before the link is first lost); visible while
    // the link is lost.
    QWidget* shade() const { return m_shade.data(); }

    static constexpr int kPollMs = 250;
    static constexpr int kReconnectedMs = 3000;

signals:
    void linkLost();
    void reconnected();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void poll();
    void showLost();
    void showReconnected();
    void updateLostText();
    void placeShade();

    LinkProbe m_linkUp;
    QWidget* m_dimmed;
    QPointer<QWidget> m_shade; // made when the link is first lost
    QLabel* m_label = nullptr;
    QTimer* m_pollTimer = nullptr;
    QTimer* m_hideTimer = nullptr;
    QElapsedTimer m_lostSince;
    bool m_wasUp = false;
    bool m_lost = false;
};
