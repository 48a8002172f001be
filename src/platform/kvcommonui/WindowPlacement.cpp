/*
 * Computes where windows go and how large they may be: over the main window, on the pointer's
 * screen, or beside another window. The functions taking rectangles and sizes do only arithmetic,
 * while the place functions gather live geometry, shrink the window to the screen first and then
 * move it, because the position depends on the final size. An invalid screen rectangle means "no
 * limit" throughout. Separately, addBorder() draws a one-pixel frame that follows its window.
 */
#include "WindowPlacement.h"

#include "KvAssert.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <array>
#include <limits>

namespace {

// Shifts the window back inside the screen. On a screen 1920 wide starting at 0, a window 400 wide
// asked to stand at x = 1700 goes to 1520. A window wider than the screen would have an upper
// bound below the lower one; qMax() prevents that and pins it to the left or top edge.
QPoint keptOn(QPoint topLeft, const QSize& size, const QRect& screen)
{
    if (!screen.isValid())
        return topLeft;
    topLeft.setX(qBound(screen.left(), topLeft.x(), qMax(screen.left(), screen.right() + 1 - size.width())));
    topLeft.setY(qBound(screen.top(), topLeft.y(), qMax(screen.top(), screen.bottom() + 1 - size.height())));
    return topLeft;
}

QList<QRect> availableScreens()
{
    QList<QRect> areas;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* screen : screens)
        areas << screen->availableGeometry();
    return areas;
}

// Falls back to the primary screen, then to an invalid rectangle.
QRect screenUnderPointer()
{
    if (const QScreen* screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen->availableGeometry();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return {};
}

// The outer size of a window: its frame once shown, its own size before.
QSize outerSize(const QWidget* window)
{
    return window->isVisible() ? window->frameGeometry().size() : window->size();
}

void fitInto(QWidget* window, const QRect& screen)
{
    const QSize size = WindowPlacement::fitted(window->size(), screen);
    if (size != window->size())
        window->resize(size);
}

// Keeps the four lines on the window's edges and above children added later.
class BorderLines : public QObject
{
public:
    // The object and its four lines are children of the window and are deleted with it.
    BorderLines(QWidget* window, const QString& color) : QObject(window), m_pWindow(window)
    {
        for (QWidget*& line : m_lines) {
            line = new QWidget(window);
            line->setObjectName(QString::fromLatin1(WindowPlacement::kBorderName));
            line->setAttribute(Qt::WA_StyledBackground);
            // Clicks on the outermost pixels still reach the window below the lines.
            line->setAttribute(Qt::WA_TransparentForMouseEvents);
            line->setStyleSheet(QStringLiteral("background-color: %1; border: none;").arg(color));
        }
        // Installed only once the lines exist: creating each one sends ChildAdded to the window,
        // and place() would then use lines not yet created.
        window->installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == m_pWindow &&
            (e->type() == QEvent::Resize || e->type() == QEvent::Show || e->type() == QEvent::ChildAdded ||
             e->type() == QEvent::LayoutRequest || e->type() == QEvent::WindowStateChange))
            place();
        // Only observes; the window still handles the event itself.
        return false;
    }

private:
    void place()
    {
        if (!m_pWindow)
            return;
        const int w = m_pWindow->width();
        const int h = m_pWindow->height();
        // For a window of 800 x 600, the bottom line lies at y = 599 and the right one at x = 799.
        m_lines[0]->setGeometry(0, 0, w, 1);
        m_lines[1]->setGeometry(0, h - 1, w, 1);
        m_lines[2]->setGeometry(0, 0, 1, h);
        m_lines[3]->setGeometry(w - 1, 0, 1, h);
        // A full-screen window (a page showing video) has no frame to draw.
        const bool shown = !(m_pWindow->windowState() & Qt::WindowFullScreen);
        for (QWidget* line : m_lines) {
            line->setVisible(shown);
            line->raise();
        }
    }

    QPointer<QWidget> m_pWindow;
    std::array<QWidget*, 4> m_lines{};
};

} // namespace

namespace WindowPlacement {

// Returns the index of the screen sharing the largest area with the window, the first one on a
// tie, or -1 if the list is empty.
int screenOf(const QRect& window, const QList<QRect>& screens)
{
    int best = -1;
    qint64 bestArea = 0;
    for (int i = 0; i < screens.size(); ++i) {
        const QRect shared = window.intersected(screens.at(i));
        const qint64 area = qint64(shared.width()) * shared.height();
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    if (best >= 0 || screens.isEmpty())
        return best;
    // Off every screen: the nearest one, so the window comes back where it was last.
    qint64 nearest = std::numeric_limits<qint64>::max();
    for (int i = 0; i < screens.size(); ++i) {
        const QPoint d = screens.at(i).center() - window.center();
        // Squared distances are enough for comparing, and 64 bits keep the products from
        // overflowing.
        const qint64 distance = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
        if (distance < nearest) {
            nearest = distance;
            best = i;
        }
    }
    return best;
}

// A window entirely off the screen yields the whole screen.
QRect visiblePart(const QRect& window, const QRect& screen)
{
    const QRect shared = window.intersected(screen);
    return shared.isEmpty() ? screen : shared;
}

// Limits each side separately: 2000 x 500 on a 1920 x 1080 screen becomes 1920 x 500.
QSize fitted(const QSize& wanted, const QRect& screen)
{
    return screen.isValid() ? wanted.boundedTo(screen.size()) : wanted;
}

QPoint centred(const QSize& size, const QRect& area, const QRect& screen)
{
    const QPoint topLeft(area.x() + (area.width() - size.width()) / 2,
                         area.y() + (area.height() - size.height()) / 2);
    return keptOn(topLeft, size, screen);
}

// Centres on the part of the main window that can be seen. With its frame at x = -600 and 1200
// wide on a screen starting at 0, the visible part spans 600 pixels, and a window 400 wide goes to
// x = 100.
QPoint overMainWindow(const QSize& size, const QRect& mainWindow, const QList<QRect>& screens)
{
    const int index = screenOf(mainWindow, screens);
    const QRect screen = index >= 0 ? screens.at(index) : QRect();
    return centred(size, screen.isValid() ? visiblePart(mainWindow, screen) : mainWindow, screen);
}

// Tries the right side, then the left, then a diagonal step over the other window. On a screen
// 1920 wide, with the other at x = 1200 and 500 wide, a window of 400 would end at 2100 on the
// right, so it goes left to x = 800.
QPoint beside(const QSize& size, const QRect& other, const QRect& screen)
{
    const QPoint right(other.x() + other.width(), other.y());
    const QPoint left(other.x() - size.width(), other.y());
    if (!screen.isValid() || right.x() + size.width() <= screen.right() + 1)
        return keptOn(right, size, screen);
    if (left.x() >= screen.left())
        return keptOn(left, size, screen);
    const QPoint step(kBesideStep, kBesideStep);
    const QPoint down = keptOn(other.topLeft() + step, size, screen);
    // Equal only if clamping undid the step, with no room left below or to the right; the step
    // then goes up and left so the other window is not covered exactly.
    if (down != other.topLeft())
        return down;
    return keptOn(other.topLeft() - step, size, screen);
}

// A hidden main window counts as none, and placeOverMainWindow() then uses the pointer's screen.
QWidget* mainWindow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        if (window->objectName() == QLatin1String("mainFrameUI") && window->isVisible())
            return window;
    return nullptr;
}

void placeOverMainWindow(QWidget* window)
{
    const QWidget* main = mainWindow();
    KV_ASSERT(window, return);
    if (!main) {
        placeOnScreenUnderPointer(window);
        return;
    }
    const QList<QRect> screens = availableScreens();
    const QRect mainFrame = main->frameGeometry();
    const int index = screenOf(mainFrame, screens);
    if (index >= 0)
        fitInto(window, screens.at(index));
    // outerSize() is read after fitInto(), so the centring uses the reduced size.
    window->move(overMainWindow(outerSize(window), mainFrame, screens));
}

void placeOnScreenUnderPointer(QWidget* window)
{
    KV_ASSERT(window, return);
    const QRect screen = screenUnderPointer();
    fitInto(window, screen);
    window->move(centred(outerSize(window), screen, screen));
}

void placeBeside(QWidget* window, const QWidget* other)
{
    KV_ASSERT(window && other, return);
    const QRect otherFrame = other->frameGeometry();
    const QList<QRect> screens = availableScreens();
    const int index = screenOf(otherFrame, screens);
    const QRect screen = index >= 0 ? screens.at(index) : QRect();
    fitInto(window, screen);
    window->move(beside(outerSize(window), otherFrame, screen));
}

void addBorder(QWidget* window, const QString& color)
{
    // Not leaked: the window owns the object through its QObject parent.
    if (window)
        new BorderLines(window, color);
}

} // namespace WindowPlacement
