#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// A numbered step of the password-reset indicator: a ring of width 2 with a filled
// inside and the text centred. The owner sets the colours directly and calls update().
class CircleWidget : public QWidget
{
public:
    CircleWidget(const QString& text, QWidget* parent);

    QString m_text;
    QColor m_ringColor; // starts as secondLevelTextColor
    QColor m_textColor; // starts as secondLevelTextColor
    QColor m_fillColor; // starts transparent

protected:
    void paintEvent(QPaintEvent* event) override;
};
