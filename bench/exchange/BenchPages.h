#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QWebEnginePage;

// Page helpers of the exchange benchmarks. Every wait turns an event loop of its own
// (the web engine needs the loop running, not polled with sleeps) and has a bound.
namespace BenchPages {

// Evaluates script in every page, again every pollMs in a page whose value done()
// refuses, until each page's value was accepted once. False after timeoutMs.
bool waitForPages(const QList<QWebEnginePage*>& pages, const QString& script,
                  const std::function<bool(const QVariant&)>& done, int timeoutMs, int pollMs = 2);

// Waits for the load under way in page (or starts loading url first when it is valid);
// false when it failed or took longer than timeoutMs.
bool waitLoaded(QWebEnginePage* page, const QUrl& url, int timeoutMs);

// Shows html in page as if served from baseUrl; false when that failed or took longer
// than timeoutMs.
bool setHtmlAndWait(QWebEnginePage* page, const QString& html, const QUrl& baseUrl, int timeoutMs);

// A page of nothing but a script, served as if from origin (so that it runs on the
// local service's origin); with channel true it loads the web channel script from there
// first.
QString bareHtml(const QString& script, bool channel);

// Page clock (performance.timeOrigin + performance.now(), ms since the epoch) minus the
// process clock, from the round trip with the smallest delay of a few.
double pageClockOffsetMs(QWebEnginePage* page);

// Milliseconds since the epoch with microsecond resolution.
double epochMs();

} // namespace BenchPages
