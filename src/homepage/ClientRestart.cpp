/*
 * Posts each exit request to the application object's thread, where a replaceable handler takes it
 * or, if none is set, the event loop is ended.
 */
#include "homepage/ClientRestart.h"

#include "KvAssert.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace ClientRestart {

namespace {

ExitHandler& exitHandler()
{
    static ExitHandler handler;
    return handler;
}

} // namespace

void requestExit(int code)
{
    QCoreApplication* app = QCoreApplication::instance();
    KV_ASSERT(app, return);
    QMetaObject::invokeMethod(
        app,
        [code] {
            // Looked up when the queued call runs, so a handler set after the request still
            // receives it.
            if (exitHandler())
                exitHandler()(code);
            else
                QCoreApplication::exit(code);
        },
        Qt::QueuedConnection);
}

void setExitHandler(ExitHandler handler)
{
    exitHandler() = std::move(handler);
}

} // namespace ClientRestart
