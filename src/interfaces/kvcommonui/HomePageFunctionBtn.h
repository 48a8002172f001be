#pragma once

#include "KvCommonUIGlobal.h"

#include <QPushButton>

// A large entry of the home page: an icon above its text. The icon is chosen by the
// object name: "./skin/client/default/HomePage/<objectName>.png" ("<objectName>_hover.png" while
// hovered), so every entry of the skin folder gets its own picture. With the dynamic
// property "noRight" set to true (a function the user has no right for) the whole entry
// is painted dimmed and does not light up under the pointer; it can still be clicked, so
// that its owner can say why nothing opens.
class KVCOMMONUI_EXPORT HomePageFunctionBtn : public QPushButton
{
    Q_OBJECT
public:
    HomePageFunctionBtn(const QString& text, const QString& objectName, QWidget* parent = nullptr);
    ~HomePageFunctionBtn() override;

    // The font the text is drawn in: base, made smaller (down to 10 pixels) until every
    // word fits the width of room and the wrapped text its height, so that long words
    // (as German ones are) are never cut at the entry's edges.
    static QFont textFont(const QString& text, const QFont& base, const QSize& room);

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    QPixmap m_icon;
    QPixmap m_hoverIcon;
    bool m_bHovered = false;
};
