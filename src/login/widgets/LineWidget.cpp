#include "login/widgets/LineWidget.h"

#include "SkinMgr.h"

#include <QPainter>

LineWidget::LineWidget(QWidget* parent) : QWidget(parent), m_lineColor(kvSkinMgr()->secondLevelTextColor()) {}

void LineWidget::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // A pen as wide as the widget, centred on the bottom edge: its upper half is the band.
    painter.setPen(QPen(m_lineColor, height(), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(0, height(), width(), height());
}
