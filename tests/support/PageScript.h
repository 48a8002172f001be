#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class QWebEnginePage;

namespace KvTest {

// Runs script in the page's main world and returns its value. Waits at most timeoutMs in
// an event loop of its own: the web engine needs the loop turning, and polling with
// sleeps slows its messages down tenfold. An invalid value (and *answered false) when no
// answer came in time or the page went away; an answer that comes later is dropped.
QVariant evaluate(QWebEnginePage* page, const QString& script, int timeoutMs = 5000,
                  bool* answered = nullptr);

// Like evaluate(), but a missing answer reads as the text "<no answer>", so that a
// comparison with it fails and shows why.
QVariant evaluateOrNoAnswer(QWebEnginePage* page, const QString& script, int timeoutMs = 5000);

// Turns the event loop (not polled with sleeps in between: the web engine's work arrives
// as a stream of small tasks) until the condition holds; false when timeoutMs passed.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs);

} // namespace KvTest
