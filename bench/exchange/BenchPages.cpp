/*
 * Waits on web engine pages while the calling thread turns an event loop, and compares a page's
 * clock with the process's. waitForPages polls script values itself, while the two load waits hand
 * WebSettle the action that starts the load. Clock offsets rest on epochMs, read before and after
 * a script evaluation.
 */
#include "BenchPages.h"

#include "PageScript.h"
#include "WebSettle.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>

#include <chrono>
#include <memory>

namespace BenchPages {

bool waitForPages(const QList<QWebEnginePage*>& pages, const QString& script,
                  const std::function<bool(const QVariant&)>& done, int timeoutMs, int pollMs)
{
    // Shared with the script callbacks, which can arrive after waitForPages has returned: they
    // then find finished set and leave the dead locals alone.
    struct Poll
    {
        int pending = 0;
        bool finished = false;
        QEventLoop* loop = nullptr;
    };
    auto poll = std::make_shared<Poll>();
    poll->pending = int(pages.size());
    if (poll->pending == 0)
        return true;
    QEventLoop loop;
    poll->loop = &loop;
    // Receiver of the retry timers: its destruction on return cancels those still waiting, which
    // would otherwise call ask through a dangling reference.
    QObject context;
    std::function<void(QPointer<QWebEnginePage>)> ask = [&, poll](QPointer<QWebEnginePage> page) {
        // A page deleted meanwhile is not asked again but still counts in pending, so the wait
        // runs to the time-out and gives false.
        if (!page || poll->finished)
            return;
        page->runJavaScript(script, [&, poll, page](const QVariant& value) {
            if (poll->finished)
                return;
            if (done(value)) {
                if (--poll->pending == 0 && poll->loop) {
                    poll->finished = true;
                    poll->loop->quit();
                }
                return;
            }
            QTimer::singleShot(pollMs, &context, [&, page] { ask(page); });
        });
    };
    for (QWebEnginePage* page : pages)
        ask(page);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    const bool all = poll->pending == 0;
    poll->finished = true;
    poll->loop = nullptr;
    return all;
}

bool waitLoaded(QWebEnginePage* page, const QUrl& url, int timeoutMs)
{
    return WebSettle::waitLoaded(
        page,
        [&] {
            if (url.isValid())
                page->load(url);
        },
        timeoutMs);
}

bool setHtmlAndWait(QWebEnginePage* page, const QString& html, const QUrl& baseUrl, int timeoutMs)
{
    return WebSettle::waitLoaded(
        page, [&] { page->setHtml(html, baseUrl); }, timeoutMs);
}

QString bareHtml(const QString& script, bool channel)
{
    const QString channelScript =
        channel ? QStringLiteral("<script src=\"qwebchannel.js\"></script>\n") : QString();
    // The two-argument arg() fills both places in one pass, so a "%1" inside script stays as
    // written.
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n%1<script>\n%2\n</script>"
                          "</head><body></body></html>\n")
        .arg(channelScript, script);
}

double epochMs()
{
    using namespace std::chrono;
    return double(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
}

double pageClockOffsetMs(QWebEnginePage* page)
{
    double bestDelay = 1e300;
    double offset = 0;
    for (int round = 0; round < 15; ++round) {
        const double before = epochMs();
        bool ok = false;
        const double pageTime =
            KvTest::evaluate(page, QStringLiteral("performance.timeOrigin + performance.now()"), 2000, &ok)
                .toDouble();
        const double after = epochMs();
        if (!ok)
            continue;
        if (after - before < bestDelay) {
            bestDelay = after - before;
            // The page is taken to have read its clock midway: before 1000, after 1004 and page
            // 1005 give 1005 - 1002 = 3. The error is at most half the delay, hence the preference
            // for the shortest round.
            offset = pageTime - (before + after) / 2;
        }
    }
    // Still 0 when no round succeeded.
    return offset;
}

} // namespace BenchPages
