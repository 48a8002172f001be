#pragma once

#include <QProgressBar>

// The loading window's bar: a thin grey rail that fades out at both ends, and the filled
// part in the skin's loading colour. It draws no text and no frame of its own.
class CustomProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit CustomProgressBar(QWidget* parent = nullptr);

    // Width in pixels of the filled part for value of maximum on a bar width pixels wide.
    static int filledLength(int value, int maximum, int width);

protected:
    void paintEvent(QPaintEvent* event) override;
};
