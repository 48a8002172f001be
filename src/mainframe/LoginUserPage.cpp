/*
 * Paints the panel's picture clipped to a circle; with no picture, or a null one, it paints
 * nothing.
 */
#include "mainframe/LoginUserPage.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

LoginUserPage::LoginUserPage(QPixmap* const* headPixmap, QWidget* parent)
    : QWidget(parent), m_pHeadPixmap(headPixmap)
{
    setFixedSize(kSide, kSide);
}

void LoginUserPage::paintEvent(QPaintEvent*)
{
    // Fetched anew at each paint, since the panel deletes the old picture when it replaces it.
    const QPixmap* picture = m_pHeadPixmap ? *m_pHeadPixmap : nullptr;
    if (!picture || picture->isNull())
        return;
    const QRect target(0, 0, kSide, kSide);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(target);
    painter.setClipPath(circle);
    painter.drawPixmap(target, *picture);
}

#include "moc_LoginUserPage.cpp"
