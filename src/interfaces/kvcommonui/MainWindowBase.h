#pragma once

#include "KvCommonUIGlobal.h"

#include <QFrame>
#include <QRect>
#include <QSize>

// Frameless window base of the main window, the home page and the detached page windows.
// As a top-level window it keeps its own maximised and full-screen states, because a
// frameless window cannot rely on the window manager for them: "maximised" fills the
// available geometry of the window's screen (the task bar stays visible), "full screen"
// covers the whole screen. Fixed sizes are lifted while maximised or full screen and
// come back with the normal geometry. Used as a child widget (the home page), the
// operations only record the state and leave the geometry to the parent's layout.
class KVCOMMONUI_EXPORT MainWindowBase : public QFrame
{
    Q_OBJECT
public:
    explicit MainWindowBase(QWidget* parent = nullptr);
    ~MainWindowBase() override;

    bool isFullScreen() const;
    bool isMaxed() const;

    void myShowMax();
    void myShowMin();
    void myShowNormal();
    void myFullScreen();
    // Moves the window's top-left corner to pos; ignored while full screen or maximised.
    void myDragMove(const QPoint& pos);

private:
    void rememberNormal();
    void liftSizeLimits();
    void restoreSizeLimits();
    QRect targetScreenGeometry(bool available) const;

    QRect m_normalGeometry;
    QSize m_normalMinimum;
    QSize m_normalMaximum;
    bool m_bMaxed = false;
    bool m_bFullScreen = false;
};
