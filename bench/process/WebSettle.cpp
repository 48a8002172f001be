/*
 * Each wait runs a nested event loop that a timer ends at the latest, so the calling thread goes
 * on handling its events meanwhile.
 */
#include "WebSettle.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace WebSettle {

bool waitLoaded(QWebEnginePage* page, const std::function<void()>& start, int timeoutMs)
{
    if (!page)
        return false;
    QEventLoop loop;
    bool finished = false;
    bool success = false;
    QObject::connect(page, &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
        finished = true;
        success = ok;
        loop.quit();
    });
    if (start)
        start();
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // When start ends the load before it returns, the quit has come too early for exec, which
    // would then sit out the whole timeout.
    if (!finished)
        loop.exec();
    return finished && success;
}

bool waitLoaded(QWebEngineView* view, int timeoutMs)
{
    return view && waitLoaded(view->page(), {}, timeoutMs);
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void flushDeletes(int settleMs)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle(settleMs);
}

} // namespace WebSettle
