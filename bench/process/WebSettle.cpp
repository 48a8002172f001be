#include "WebSettle.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWebEngineView>

namespace WebSettle {

bool waitLoaded(QWebEngineView* view, int timeoutMs)
{
    if (!view)
        return false;
    bool finished = false;
    bool ok = false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(view, &QWebEngineView::loadFinished, &loop, [&](bool success) {
        finished = true;
        ok = success;
        loop.quit();
    });
    timer.start(timeoutMs);
    loop.exec();
    return finished && ok;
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
