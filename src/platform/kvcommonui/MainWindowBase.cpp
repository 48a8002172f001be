/*
 * A window frame that keeps its own maximised and full-screen flags and switches between the
 * normal, maximised and full-screen states. Leaving the normal state saves the geometry and size
 * limits, and myShowNormal brings them back. When the frame is embedded in a parent, the switches
 * only update the flags.
 */
#include "MainWindowBase.h"

#include <QGuiApplication>
#include <QScreen>

MainWindowBase::MainWindowBase(QWidget* parent) : QFrame(parent)
{
    if (!parent)
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
}

MainWindowBase::~MainWindowBase() = default;

bool MainWindowBase::isFullScreen() const
{
    return m_bFullScreen;
}

bool MainWindowBase::isMaxed() const
{
    return m_bMaxed;
}

void MainWindowBase::myShowMax()
{
    if (m_bMaxed)
        return;
    // Must run before the flags change, because nothing is saved once either is set. Going from
    // full screen to maximised thus keeps the geometry of the last normal state.
    rememberNormal();
    m_bFullScreen = false;
    m_bMaxed = true;
    if (!isWindow())
        return;
    // A maximum size set on the window would otherwise clamp it below the size of the screen.
    liftSizeLimits();
    // Maximised is only a geometry here, not a window state, so a leftover full-screen state has
    // to go first.
    if (windowState() & Qt::WindowFullScreen)
        setWindowState(windowState() & ~Qt::WindowFullScreen);
    setGeometry(targetScreenGeometry(true));
    show();
}

void MainWindowBase::myShowMin()
{
    if (isWindow())
        showMinimized();
}

void MainWindowBase::myShowNormal()
{
    // Read before the flags are cleared: a window that was merely minimised keeps its present
    // geometry and limits.
    const bool wasChanged = m_bMaxed || m_bFullScreen;
    m_bMaxed = false;
    m_bFullScreen = false;
    if (!isWindow())
        return;
    if (windowState() & (Qt::WindowFullScreen | Qt::WindowMinimized | Qt::WindowMaximized))
        setWindowState(Qt::WindowNoState);
    if (wasChanged) {
        restoreSizeLimits();
        if (m_normalGeometry.isValid())
            setGeometry(m_normalGeometry);
    }
    show();
}

void MainWindowBase::myFullScreen()
{
    if (m_bFullScreen)
        return;
    rememberNormal();
    m_bMaxed = false;
    m_bFullScreen = true;
    if (!isWindow())
        return;
    liftSizeLimits();
    setGeometry(targetScreenGeometry(false));
    showFullScreen();
}

void MainWindowBase::myDragMove(const QPoint& pos)
{
    if (m_bFullScreen || m_bMaxed)
        return;
    move(pos);
}

void MainWindowBase::rememberNormal()
{
    // Only the geometry of the normal state is worth coming back to.
    if (m_bMaxed || m_bFullScreen)
        return;
    m_normalGeometry = geometry();
    m_normalMinimum = minimumSize();
    m_normalMaximum = maximumSize();
}

void MainWindowBase::liftSizeLimits()
{
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void MainWindowBase::restoreSizeLimits()
{
    // An invalid size means that no limits have been saved yet.
    if (!m_normalMaximum.isValid())
        return;
    setMinimumSize(m_normalMinimum);
    setMaximumSize(m_normalMaximum);
}

QRect MainWindowBase::targetScreenGeometry(bool available) const
{
    // Maximised uses the available area, which leaves out taskbars and docks, while full screen
    // takes it all. Without any screen the geometry stays as it is.
    QScreen* s = screen();
    if (!s)
        s = QGuiApplication::primaryScreen();
    if (!s)
        return geometry();
    return available ? s->availableGeometry() : s->geometry();
}
