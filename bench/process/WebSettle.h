#pragma once

#include <functional>

class QWebEnginePage;
class QWebEngineView;

// Bounded waits on the web engine, shared by the project's and the bare measurements so
// that both settle alike before a figure is read.
namespace WebSettle {

// Runs start (which may begin a load in page; it may also be empty), then waits for the
// page's next loadFinished (at most timeoutMs); true when it came and the load succeeded.
bool waitLoaded(QWebEnginePage* page, const std::function<void()>& start, int timeoutMs);

// Waits for the view's next loadFinished (at most timeoutMs); true when it came and the
// load succeeded. Call it before the event loop runs again after starting the load: a
// load signals its end only once.
bool waitLoaded(QWebEngineView* view, int timeoutMs);

// Runs the event loop for ms, so that renderers finish their work and memory settles.
void settle(int ms);

// Deletes what waits for later deletion (closed tabs), then settles.
void flushDeletes(int settleMs);

} // namespace WebSettle
