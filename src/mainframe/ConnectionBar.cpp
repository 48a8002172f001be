/*
 * Turns the link's lost, restored and ended signals into a coloured band and passes the first two
 * on as its own signals. m_lost guards the changes: a repeated loss does not restart the clock,
 * and a restore without a loss before it shows nothing.
 */
#include "mainframe/ConnectionBar.h"

#include "SdkLinkState.h"
#include "mainframe/LinkShade.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

ConnectionBar::ConnectionBar(SdkLinkState* link, QWidget* dimmed, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("connectionBar"));
    // A QWidget subclass without its own paintEvent() needs this attribute to paint a style sheet
    // background, here the band's red or green.
    setAttribute(Qt::WA_StyledBackground);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("connectionBarText"));
    m_label->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(m_label);
    setFixedHeight(28);

    // Ticks only while the band counts the time since the link went.
    m_tickTimer = new QTimer(this);
    m_tickTimer->setInterval(kTickMs);
    connect(m_tickTimer, &QTimer::timeout, this, &ConnectionBar::updateLostText);
    m_hideTimer = new QTimer(this);
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(kReconnectedMs);
    connect(m_hideTimer, &QTimer::timeout, this, [this] {
        if (!m_lost)
            hide();
    });
    hide();

    // The shade is made before the band follows the link, so that it dims the area
    // before linkLost() reaches anyone.
    if (dimmed)
        m_shade = new LinkShade(link, dimmed);
    if (link) {
        connect(link, &SdkLinkState::linkLost, this, &ConnectionBar::showLost);
        connect(link, &SdkLinkState::linkRestored, this, &ConnectionBar::showReconnected);
        connect(link, &SdkLinkState::linkEnded, this, &ConnectionBar::showEnded);
        // Covers a link that went down before these connections existed. linkLost() is then
        // emitted before the creator can connect to it; isLinkLost() still tells the state.
        if (link->isLost())
            showLost();
    }
}

QString ConnectionBar::text() const
{
    // The label keeps its last text after the band hides, so visibility decides; during a loss the
    // text is given even under a hidden parent.
    return isVisible() || m_lost ? m_label->text() : QString();
}

QWidget* ConnectionBar::shade() const
{
    return m_shade ? m_shade->shade() : nullptr;
}

bool ConnectionBar::isTicking() const
{
    return m_tickTimer->isActive() || m_hideTimer->isActive();
}

void ConnectionBar::showLost()
{
    if (m_lost)
        return;
    m_lost = true;
    m_lostSince.start();
    m_hideTimer->stop();
    setStyleSheet(
        QStringLiteral("#connectionBar { background: #b3261e; } #connectionBarText { color: white; }"));
    // Needs m_lostSince started; called here so that the time shows at once, not after the first
    // tick.
    updateLostText();
    m_tickTimer->start();
    show();
    emit linkLost();
}

void ConnectionBar::showReconnected()
{
    if (!m_lost)
        return;
    m_lost = false;
    m_tickTimer->stop();
    setStyleSheet(
        QStringLiteral("#connectionBar { background: #1e7d32; } #connectionBarText { color: white; }"));
    m_label->setText(tr("Reconnected"));
    show();
    m_hideTimer->start();
    emit reconnected();
}

void ConnectionBar::showEnded()
{
    // The session ended (logout): nothing to reconnect to, nothing to tell.
    m_lost = false;
    // The end may come during a loss or during the notice, so both timers stop.
    m_tickTimer->stop();
    m_hideTimer->stop();
    hide();
}

void ConnectionBar::updateLostText()
{
    const qint64 seconds = m_lostSince.elapsed() / 1000;
    // Minutes do not roll into hours: 65 s gives 1:05, 3725 s gives 62:05.
    const QString since =
        QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    m_label->setText(
        QStringLiteral("%1 (%2)").arg(tr("Connection to the local service lost. Reconnecting..."), since));
}

#include "moc_ConnectionBar.cpp"
