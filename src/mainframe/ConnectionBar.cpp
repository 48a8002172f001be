#include "mainframe/ConnectionBar.h"

#include "KvLowerRightCornerMessageBox.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

namespace {

// Covers the dimmed area while the link is lost: shows the area as it was, darker, and
// takes the mouse, so that nothing under it starts an action that would wait for the
// service. The area is drawn from a picture taken when the link went: the shade is a
// window of its own, which cannot let the area show through.
class ConnectionShade : public QWidget
{
public:
    void setPicture(const QPixmap& picture)
    {
        m_picture = picture;
        update();
    }

    explicit ConnectionShade(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("connectionShade"));
        // A window of its own: over the main window's web views (composed with OpenGL) a
        // plain child is not seen.
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_NoMousePropagation);
        setFocusPolicy(Qt::StrongFocus); // the keys typed meanwhile end here
        setCursor(Qt::ForbiddenCursor);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (m_picture.isNull())
            painter.fillRect(rect(), palette().window());
        else
            painter.drawPixmap(rect(), m_picture);
        painter.fillRect(rect(), QColor(0, 0, 0, 120));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        e->accept();
        // One notice at a time, however often the user clicks.
        if (m_lastNotice.isValid() && m_lastNotice.elapsed() < KvLowerRightCornerMessageBox::kDisplayMs)
            return;
        m_lastNotice.start();
        KvLowerRightCornerMessageBox::success(
            window(), ConnectionBar::tr("Not available while the connection to the local service is lost."),
            ConnectionBar::tr("Connection"), false);
    }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void wheelEvent(QWheelEvent* e) override { e->accept(); }

private:
    QPixmap m_picture;
    QElapsedTimer m_lastNotice;
};

} // namespace

ConnectionBar::ConnectionBar(LinkProbe linkUp, QWidget* dimmed, QWidget* parent)
    : QWidget(parent), m_linkUp(std::move(linkUp)), m_dimmed(dimmed)
{
    setObjectName(QStringLiteral("connectionBar"));
    setAttribute(Qt::WA_StyledBackground);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("connectionBarText"));
    m_label->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(m_label);
    setFixedHeight(28);

    if (m_dimmed)
        m_dimmed->installEventFilter(this);

    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(kPollMs);
    connect(m_pollTimer, &QTimer::timeout, this, &ConnectionBar::poll);
    m_pollTimer->start();
    m_hideTimer = new QTimer(this);
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(kReconnectedMs);
    connect(m_hideTimer, &QTimer::timeout, this, [this] {
        if (!m_lost)
            hide();
    });
    hide();
    poll(); // a link already up (the session's) counts from now
}

QString ConnectionBar::text() const
{
    return isVisible() || m_lost ? m_label->text() : QString();
}

void ConnectionBar::poll()
{
    const bool up = m_linkUp && m_linkUp();
    if (up) {
        if (m_lost)
            showReconnected();
        m_wasUp = true;
        return;
    }
    // Before the first link (the start of the session) nothing is lost yet.
    if (!m_wasUp)
        return;
    if (!m_lost)
        showLost();
    else
        updateLostText();
}

void ConnectionBar::showLost()
{
    m_lost = true;
    m_lostSince.start();
    m_hideTimer->stop();
    setStyleSheet(
        QStringLiteral("#connectionBar { background: #b3261e; } #connectionBarText { color: white; }"));
    updateLostText();
    show();
    if (m_dimmed) {
        // The shade belongs to the area's parent, above the area, so that it still takes
        // the clicks while the area is disabled.
        if (!m_shade)
            m_shade = new ConnectionShade(m_dimmed->parentWidget() ? m_dimmed->parentWidget() : m_dimmed);
        static_cast<ConnectionShade*>(m_shade.data())->setPicture(m_dimmed->grab());
        m_dimmed->setEnabled(false);
        placeShade();
        m_shade->show();
        m_shade->raise();
        m_shade->setFocus();
    }
    emit linkLost();
}

void ConnectionBar::showReconnected()
{
    m_lost = false;
    setStyleSheet(
        QStringLiteral("#connectionBar { background: #1e7d32; } #connectionBarText { color: white; }"));
    m_label->setText(tr("Reconnected"));
    show();
    if (m_shade)
        m_shade->hide();
    if (m_dimmed) {
        m_dimmed->setEnabled(true);
    }
    m_hideTimer->start();
    emit reconnected();
}

void ConnectionBar::updateLostText()
{
    const qint64 seconds = m_lostSince.elapsed() / 1000;
    const QString since =
        QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    m_label->setText(
        QStringLiteral("%1 (%2)").arg(tr("Connection to the local service lost. Reconnecting..."), since));
}

void ConnectionBar::placeShade()
{
    if (!m_dimmed || !m_shade)
        return;
    const QWidget* host = m_shade->parentWidget();
    m_shade->setGeometry(host == m_dimmed ? m_dimmed->rect()
                                          : QRect(m_dimmed->mapTo(host, QPoint(0, 0)), m_dimmed->size()));
}

bool ConnectionBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_dimmed && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeShade();
    return QWidget::eventFilter(watched, event);
}
