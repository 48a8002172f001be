#pragma once

#include <QColor>
#include <QWidget>

// The connector between two steps of the password-reset indicator: a band filling the
// lower half of the widget. The owner sets the colour directly and calls update().
class LineWidget : public QWidget
{
public:
    explicit LineWidget(QWidget* parent);

    QColor m_lineColor; // starts as secondLevelTextColor

protected:
    void paintEvent(QPaintEvent* event) override;
};
