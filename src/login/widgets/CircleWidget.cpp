#include "login/widgets/CircleWidget.h"

#include "SkinMgr.h"

#include <QPainter>

namespace {
constexpr int kRingWidth = 2;
} // namespace

CircleWidget::CircleWidget(const QString& text, QWidget* parent)
    : QWidget(parent), m_text(text), m_ringColor(kvSkinMgr()->secondLevelTextColor()),
      m_textColor(kvSkinMgr()->secondLevelTextColor()), m_fillColor(Qt::transparent)
{
}

void CircleWidget::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen straddles the outline, half of it outside: in a 30 by 30 widget, d is 28 and the
    // ellipse starts at 1, so the ring just reaches the edges.
    const int d = qMin(width(), height()) - kRingWidth;
    painter.setPen(QPen(m_ringColor, kRingWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(m_fillColor);
    painter.drawEllipse((width() - d) / 2, (height() - d) / 2, d, d);
    painter.setPen(m_textColor);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
