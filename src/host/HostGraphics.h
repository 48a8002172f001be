#pragma once

#include <QByteArray>

// The scene graph's renderer for the client's web views. A web view puts its whole window
// on OpenGL composition: every repaint of any widget in it (the bottom bar's gauges once a
// second) then renders the full window again. With a hardware driver that costs next to
// nothing; with a software rasteriser (virtual machines, remote desktops, a virtual X
// server) it costs several per cent of the processor while the client is idle, and the
// scene graph's own software renderer is much cheaper there.
namespace HostGraphics {

// True for the OpenGL renderer strings of software rasterisers.
bool isSoftwareRenderer(const QByteArray& glRenderer);

// Chooses the software scene graph when the system's OpenGL is a software rasteriser.
// Leaves the choice alone when QT_QUICK_BACKEND or QSG_RHI_BACKEND is set. Needs the
// QGuiApplication; must run before the first web view. True when software was chosen.
bool chooseSceneGraphRenderer();

} // namespace HostGraphics
