#pragma once

#include <QWidget>

class QPixmap;

// The round account picture of the cloud account panel. It holds the address of the
// panel's picture pointer, not the picture, so it always paints the panel's current one.
class LoginUserPage : public QWidget
{
    Q_OBJECT
public:
    LoginUserPage(QPixmap* const* headPixmap, QWidget* parent);

    static constexpr int kSide = 66;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QPixmap* const* m_pHeadPixmap = nullptr;
};
