/*
 * Draws a rotating arc with a caption below it, optionally as a dimmed overlay on its parent. A
 * timer that runs only between show and hide advances the angle and asks for a repaint. In overlay
 * mode an event filter on the parent keeps the page at the parent's size.
 */
#include "LoadingPage.h"

#include "SkinMgr.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

LoadingPage::LoadingPage(QWidget* parent, bool coverParent)
    : QWidget(parent), m_text(tr("Loading...")), m_bCoverParent(coverParent)
{
    setObjectName(QStringLiteral("LoadingPage"));
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(50);
    connect(m_pTimer, &QTimer::timeout, this, [this] {
        // 12 degrees every 50 ms makes 30 steps, a full turn in about 1.5 seconds.
        m_angle = (m_angle + 12) % 360;
        update();
    });
    if (m_bCoverParent && parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
        raise();
    }
}

LoadingPage::~LoadingPage() = default;

void LoadingPage::setText(const QString& text)
{
    m_text = text;
    update();
}

bool LoadingPage::isTurning() const
{
    return m_pTimer->isActive();
}

void LoadingPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_bCoverParent)
        painter.fillRect(rect(), QColor(0, 0, 0, 110));
    const int side = 40;
    // The circle ends at the vertical middle and leaves the text the room below: a page of 200 by
    // 100 puts the square at 80, 10.
    const QRect arcRect(width() / 2 - side / 2, height() / 2 - side, side, side);
    QPen track(QColor(SkinMgr::thirdLevelTextColor()), 4);
    painter.setPen(track);
    painter.drawEllipse(arcRect);
    QPen arc(QColor(SkinMgr::hoverRedColor()), 4, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(arc);
    // Angles are in sixteenths of a degree and grow counter-clockwise, so the negated start turns
    // the quarter arc clockwise.
    painter.drawArc(arcRect, -m_angle * 16, 90 * 16);
    painter.setPen(QColor(SkinMgr::oneLevelTextColor()));
    painter.drawText(QRect(0, arcRect.bottom() + 12, width(), 24), Qt::AlignHCenter | Qt::AlignTop, m_text);
}

void LoadingPage::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    m_pTimer->start();
}

void LoadingPage::hideEvent(QHideEvent* e)
{
    m_pTimer->stop();
    QWidget::hideEvent(e);
}

bool LoadingPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
