// A synchronous page-to-host exchange: a service page in the client's container asks the
// home page for the user token with NotifyToHostSync, one call after the other, and times
// each call in the page from the call to the answer's arrival. The baseline: a bare view
// whose web channel publishes an object with one slot that echoes its text, asked the
// same way from a bare page on the service's origin. The page clock of a page that is not
// cross-origin isolated ticks in steps of about 100 us (with jitter), so single calls are
// coarse; the mean over many calls is not. A last line times the native side alone.

#include "BenchEcho.h"
#include "BenchPages.h"
#include "BenchReport.h"
#include "BenchSession.h"
#include "KvTestMain.h"
#include "PageScript.h"
#include "WebSettle.h"
#include "webbridge/CWebComm.h"

#include <QElapsedTimer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWarmUpCalls = 100;
// The two sides take turns, a share of the calls at a time, so that a change in the
// machine's load falls on both alike.
constexpr int kRounds = 20;

// The page script that makes warm-up plus count calls, one after the other, and keeps
// each timed call's duration (microseconds) in window.__kvBench.
QString loopScript(int warmUp, int count, const QString& call, const QString& accepts)
{
    return QStringLiteral(R"((function () {
    var warm = %1, count = %2;
    var call = %3;
    var accepts = %4;
    var bench = window.__kvBench = { done: false, samples: [], bad: 0 };
    var message = JSON.stringify({ action: 'getUserToken' });
    var i = 0;
    function next() {
        if (i === warm + count) {
            bench.done = true;
            return;
        }
        var t0 = performance.now();
        call(message, function (answer) {
            var t1 = performance.now();
            if (i >= warm)
                bench.samples.push((t1 - t0) * 1000);
            if (!accepts(answer))
                bench.bad += 1;
            i += 1;
            next();
        });
    }
    next();
    return true;
})())")
        .arg(warmUp)
        .arg(count)
        .arg(call, accepts);
}

// Runs the loop in page and returns the samples; empty (with a message) on a failure.
std::vector<double> runLoop(QWebEnginePage* page, const QString& script, int count, const char* who)
{
    std::vector<double> samples;
    if (!KvTest::evaluate(page, script).toBool()) {
        std::fprintf(stderr, "%s: the page did not start the calls\n", who);
        return samples;
    }
    const bool done = BenchPages::waitForPages(
        {page}, QStringLiteral("window.__kvBench.done"), [](const QVariant& v) { return v.toBool(); },
        60000 + count * 50, 50);
    if (!done) {
        std::fprintf(stderr, "%s: the calls did not finish in time\n", who);
        return samples;
    }
    const int bad = KvTest::evaluate(page, QStringLiteral("window.__kvBench.bad")).toInt();
    const QVariantList list = KvTest::evaluate(page, QStringLiteral("window.__kvBench.samples")).toList();
    if (bad != 0 || list.size() != count) {
        std::fprintf(stderr, "%s: %d wrong answers, %d of %d samples\n", who, bad, int(list.size()), count);
        return samples;
    }
    for (const QVariant& value : list)
        samples.push_back(value.toDouble());
    return samples;
}

// The native side alone, on the GUI thread: the bridge's slot as the web channel calls it,
// with its check of the calling page's address, and the relay's synchronous exchange
// answered by the home page (microseconds per call); false when an answer lacked the
// token.
bool hostSideCost(QWebEnginePage* page, int count, const QString& token, double& microseconds)
{
    CWebComm bridge;
    bridge.attachPage(page);
    const QString message = QStringLiteral("{\"action\":\"getUserToken\"}");
    bool answered = true;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i)
        answered = bridge.NotifyToHostSync(message, 300).contains(token) && answered;
    microseconds = double(clock.nsecsElapsed()) / 1000.0 / count;
    return answered;
}

void printFigures(const BenchReport::Stats& project, const BenchReport::Stats& bare)
{
    using BenchReport::Figure;
    BenchReport::print(Figure{QStringLiteral("sync exchange: mean"), QStringLiteral("us"), project.mean,
                              bare.mean, BenchReport::Better::Lower, 1.05, 0});
    BenchReport::print(Figure{QStringLiteral("sync exchange: median"), QStringLiteral("us"), project.median,
                              bare.median, BenchReport::Better::Lower, 0, 0});
    BenchReport::print(Figure{QStringLiteral("sync exchange: p99"), QStringLiteral("us"), project.p99,
                              bare.p99, BenchReport::Better::Lower, 0, 0});
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("KV_TEST_TMP", BenchReport::scratchDir(QStringLiteral("bench_sync_exchange")).toUtf8());
    KvTest::prepareEnvironment();
    QApplication app(argc, argv);
    KvTest::prepareApplication(app);
    const int count = BenchReport::smokeRequested(app.arguments()) ? 50 : 2000;

    BenchSession session;
    if (!session.start())
        return 1;

    // The project: the device page of the home page, asking the home page itself.
    QWebEnginePage* projectPage = session.openDevicePage();
    if (!projectPage)
        return 1;

    // The baseline: a bare view, channel and echo object.
    QWebEngineView bareView;
    bareView.resize(1280, 800);
    bareView.show();
    QWebChannel bareChannel;
    BenchEcho echo;
    bareChannel.registerObject(QStringLiteral("echo"), &echo);
    bareView.page()->setWebChannel(&bareChannel);
    const bool bareLoaded =
        session.showBarePage(bareView.page(),
                             QStringLiteral("new QWebChannel(qt.webChannelTransport, function (c) {"
                                            " window.echoObject = c.objects.echo; });"),
                             true);

    const auto ready = [](const QVariant& v) { return v.toBool(); };
    if (!bareLoaded ||
        !BenchPages::waitForPages({projectPage}, QStringLiteral("!!window.CWebComm"), ready, 15000, 20) ||
        !BenchPages::waitForPages({bareView.page()}, QStringLiteral("!!window.echoObject"), ready, 15000,
                                  20)) {
        std::fputs("a page did not get its bridge object\n", stderr);
        return 1;
    }
    // The device page's own first requests (token, device tree, status) finish first.
    WebSettle::settle(1000);

    QElapsedTimer clock;
    clock.start();
    const QString projectCall =
        QStringLiteral("function (m, done) { window.CWebComm.NotifyToHostSync(m, 300, done); }");
    const QString projectAccepts =
        QStringLiteral(
            "function (a) { try { return JSON.parse(a).token === '%1'; } catch (e) { return false; } }")
            .arg(session.token());
    const QString bareCall = QStringLiteral("function (m, done) { window.echoObject.echo(m, done); }");
    const QString bareAccepts =
        QStringLiteral("function (a) { return a === JSON.stringify({ action: 'getUserToken' }); }");
    std::vector<double> project;
    std::vector<double> bare;
    const int rounds = std::min(kRounds, count);
    for (int round = 0; round < rounds; ++round) {
        const int share = count / rounds + (round < count % rounds ? 1 : 0);
        const int warmUp = round == 0 ? kWarmUpCalls : 0;
        const std::vector<double> projectShare =
            runLoop(projectPage, loopScript(warmUp, share, projectCall, projectAccepts), share, "project");
        const std::vector<double> bareShare =
            runLoop(bareView.page(), loopScript(warmUp, share, bareCall, bareAccepts), share, "bare Qt");
        if (projectShare.empty() || bareShare.empty())
            return 1;
        project.insert(project.end(), projectShare.begin(), projectShare.end());
        bare.insert(bare.end(), bareShare.begin(), bareShare.end());
    }

    double hostProject = 0;
    if (!hostSideCost(projectPage, count, session.token(), hostProject)) {
        std::fputs("the host side did not answer every exchange\n", stderr);
        return 1;
    }

    std::puts(BenchReport::header().toLocal8Bit().constData());
    printFigures(BenchReport::statsOf(project), BenchReport::statsOf(bare));
    BenchReport::print(BenchReport::Figure{QStringLiteral("sync exchange: host side only"),
                                           QStringLiteral("us"), hostProject, 0, BenchReport::Better::Lower,
                                           0, 0});
    std::fprintf(stderr, "measured in %.1f s\n", double(clock.elapsed()) / 1000.0);
    return 0;
}
