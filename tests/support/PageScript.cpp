/*
 * Lets a test wait for a web page or a condition while events keep being handled. evaluate()
 * starts the script and runs a local loop that the answer, the time-out or the page's destruction
 * ends. waitUntil() tests its condition between short loops instead.
 */
#include "PageScript.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>

#include <algorithm>
#include <memory>

namespace KvTest {

QVariant evaluate(QWebEnginePage* page, const QString& script, int timeoutMs, bool* answered)
{
    // The answer may come after the time-out, when this frame is gone: it lands in shared
    // state.
    struct Answer
    {
        QVariant value;
        bool done = false;
        // Becomes null once evaluate() has returned, so a late answer quits no dead loop.
        QPointer<QEventLoop> loop;
    };
    auto answer = std::make_shared<Answer>();
    if (answered)
        *answered = false;
    if (!page)
        return {};
    QEventLoop loop;
    answer->loop = &loop;
    page->runJavaScript(script, [answer](const QVariant& value) {
        answer->value = value;
        answer->done = true;
        if (answer->loop)
            answer->loop->quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    QObject::connect(page, &QObject::destroyed, &loop, &QEventLoop::quit);
    // If the callback has already run, its quit() came before exec() and would not end it.
    if (!answer->done)
        loop.exec();
    if (answered)
        *answered = answer->done;
    return answer->done ? answer->value : QVariant();
}

QVariant evaluateOrNoAnswer(QWebEnginePage* page, const QString& script, int timeoutMs)
{
    bool answered = false;
    const QVariant value = evaluate(page, script, timeoutMs, &answered);
    return answered ? value : QVariant(QStringLiteral("<no answer>"));
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        // With 500 ms left the loop turns for 20, with 7 left for 7, and with 0 left for 1.
        QTimer::singleShot(std::min<qint64>(20, std::max<qint64>(1, deadline.remainingTime())), &loop,
                           &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace KvTest
