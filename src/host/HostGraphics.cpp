/*
 * Reads the renderer string from a short-lived OpenGL context, looks for the name of a software
 * rasteriser in it and, on a match, switches Qt Quick to its software scene graph. Without a
 * usable OpenGL the string is empty and Qt's own choice stays.
 */
#include "host/HostGraphics.h"

#include "LogMgr.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace HostGraphics {

namespace {

// The renderer string of the system's OpenGL, empty when there is no usable OpenGL.
QByteArray openGlRenderer()
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface))
        return {};
    // glGetString() needs the context made current above and may return null, which becomes an
    // empty array.
    const auto* text = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    QByteArray renderer(text ? text : "");
    context.doneCurrent();
    return renderer;
}

} // namespace

bool isSoftwareRenderer(const QByteArray& glRenderer)
{
    const QByteArray renderer = glRenderer.toLower();
    // Names must be lower case, as they are sought in the lowered string: "GDI Generic" matches as
    // "gdi generic".
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "swiftshader", "software rasterizer",
                             "gdi generic", "microsoft basic render"}) {
        if (renderer.contains(name))
            return true;
    }
    return false;
}

bool chooseSceneGraphRenderer()
{
    // A variable set to an empty value counts too.
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND"))
        return false;
    const QByteArray renderer = openGlRenderer();
    if (renderer.isEmpty() || !isSoftwareRenderer(renderer))
        return false;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    LogMgr::logInfo(QStringLiteral("OpenGL renders in software (%1): web views use the software scene graph")
                        .arg(QString::fromLatin1(renderer)));
    return true;
}

} // namespace HostGraphics
