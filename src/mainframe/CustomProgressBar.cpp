#include "mainframe/CustomProgressBar.h"

#include "SkinMgr.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>

CustomProgressBar::CustomProgressBar(QWidget* parent) : QProgressBar(parent) {}

int CustomProgressBar::filledLength(int value, int maximum, int width)
{
    // A bar without a range (or before its first value) has nothing to fill.
    if (maximum <= 0 || value <= 0 || width <= 2)
        return 0;
    // Multiplied before dividing, because value / maximum in whole numbers would be 0 until the
    // bar is full: 75 of 100 on a bar 202 wide gives 75 * 200 / 100 = 150.
    return value * (width - 2) / maximum;
}

void CustomProgressBar::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRect railRect = rect().adjusted(1, 1, 1, -1);
    QLinearGradient rail(railRect.topLeft(), railRect.topRight());
    rail.setColorAt(0, QColor(200, 200, 200, 0));
    rail.setColorAt(0.5, QColor(173, 173, 173, 255));
    rail.setColorAt(1, QColor(249, 249, 249, 0));
    painter.setPen(QPen(QBrush(rail), 1, Qt::SolidLine));
    painter.drawLine(railRect.topLeft(), railRect.topRight());
    painter.drawLine(railRect.bottomLeft(), railRect.bottomRight());

    const int length = filledLength(value(), maximum(), width());
    if (length <= 0)
        return;
    const QColor fillColor(SkinMgr::loadingColor());
    QLinearGradient fill(0, 0, length, 0);
    fill.setColorAt(0, fillColor);
    fill.setColorAt(1, fillColor);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRect(0, 0, length, height() - 1);
}

#include "moc_CustomProgressBar.cpp"
