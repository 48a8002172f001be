#include "login/widgets/CustomListView.h"

#include "login/widgets/CustomTooltip.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>

namespace {
const QPoint kTooltipOffset(10, 10);
} // namespace

CustomListView::CustomListView(QWidget* parent) : QListView(parent)
{
    // Without tracking, move events arrive only while a mouse button is held.
    setMouseTracking(true);
    m_pTooltip = new CustomTooltip(this);
}

void CustomListView::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) {
        hideTooltip();
    } else {
        const QString text = model()->data(index, Qt::DisplayRole).toString();
        if (QFontMetrics(font()).horizontalAdvance(text) <= width())
            hideTooltip();
        else if (text != m_lastText)
            showTooltip(text, event->globalPosition().toPoint());
    }
    QListView::mouseMoveEvent(event);
}

void CustomListView::leaveEvent(QEvent* event)
{
    hideTooltip();
    QWidget::leaveEvent(event);
}

void CustomListView::hideTooltip()
{
    m_lastText.clear();
    m_pTooltip->hide();
}

void CustomListView::showTooltip(const QString& text, const QPoint& globalPos)
{
    m_lastText = text;
    m_pTooltip->label()->setText(text);
    m_pTooltip->label()->adjustSize();
    m_pTooltip->move(globalPos + kTooltipOffset);
    m_pTooltip->show();
}
