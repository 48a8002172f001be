#pragma once

#include "KvCommonUIGlobal.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

// Where the client's own windows open: over the main window, where the user looks,
// rather than wherever the window system puts a new window.
//
// The rules are plain geometry (rectangles in the desktop's coordinates, screens as their
// available areas), so they are tested without widgets; the widget calls below apply them.
namespace WindowPlacement {

// The screen (index into screens) that holds the largest part of window; the one nearest
// to the window's centre when it lies on none; -1 without screens.
KVCOMMONUI_EXPORT int screenOf(const QRect& window, const QList<QRect>& screens);

// The part of window that can be seen on screen; the whole screen when none can.
KVCOMMONUI_EXPORT QRect visiblePart(const QRect& window, const QRect& screen);

// The size wanted, made no larger than the screen.
KVCOMMONUI_EXPORT QSize fitted(const QSize& wanted, const QRect& screen);

// Top-left of a window of size centred on area and kept on screen; a window larger than
// the screen keeps its top-left corner (and with it the title row) on the screen.
KVCOMMONUI_EXPORT QPoint centred(const QSize& size, const QRect& area, const QRect& screen);

// Top-left of a window of size centred on the visible part of the main window, on the
// screen that holds most of it.
KVCOMMONUI_EXPORT QPoint overMainWindow(const QSize& size, const QRect& mainWindow,
                                        const QList<QRect>& screens);

// Top-left of a window of size placed beside other on screen: to its right or left where
// it fits there, else moved by kBesideStep down and right (or up and left at the screen's
// edge), so that it never lies exactly on top of the other.
KVCOMMONUI_EXPORT QPoint beside(const QSize& size, const QRect& other, const QRect& screen);
inline constexpr int kBesideStep = 48;

// The client's main window when it is shown, else none.
KVCOMMONUI_EXPORT QWidget* mainWindow();

// Moves window (not yet shown, or shown) over the main window; without one, over the
// screen under the pointer. Its size is first made no larger than that screen.
KVCOMMONUI_EXPORT void placeOverMainWindow(QWidget* window);

// Moves window to the middle of the screen under the pointer, made no larger than it.
KVCOMMONUI_EXPORT void placeOnScreenUnderPointer(QWidget* window);

// Moves window beside other (see beside()).
KVCOMMONUI_EXPORT void placeBeside(QWidget* window, const QWidget* other);

// Draws a 1-pixel line of color along the four edges of window, above its children (a
// web view that fills the window included); the lines follow the window's size and are
// hidden while the window is full screen.
KVCOMMONUI_EXPORT void addBorder(QWidget* window, const QString& color);
inline constexpr const char* kBorderName = "windowBorderLine";

} // namespace WindowPlacement
