#pragma once

#include <QWidget>

class QLabel;

// A frameless tool window holding one word-wrapping label. It has no layout: its owner
// sets the label's text and size, then moves and shows it. Mouse events pass through
// the window itself, so the pointer keeps reaching the list underneath.
class CustomTooltip : public QWidget
{
    Q_OBJECT
public:
    explicit CustomTooltip(QWidget* parent);

    QLabel* label() const { return m_pLabel; }

private:
    QLabel* m_pLabel = nullptr;
};
