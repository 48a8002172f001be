// The relay's fan-out: key/value notifications of about 200 bytes, sent the way the
// client SDK's callback sends them (WebViewDataCenter::NotifyDataCache from a thread of
// the SDK's), reach 1, 4 and 12 open service pages in the client's containers; timed until
// every page has counted every notification. The baseline: bare views showing the same
// service page, logged in with the same session (its cookie) and showing the same device
// list, that get the same script text through runJavaScript from the GUI thread, so that
// the two differ by the client's containers, bridge and relay alone.
// Beside the rates: processor time per page-notification of the GUI thread and of the
// pages' render processes (Linux: /proc), and the same run once more with a bare page of
// nothing but a counter on both sides.

#include "BenchPages.h"
#include "BenchReport.h"
#include "BenchSession.h"
#include "KvTestMain.h"
#include "PageScript.h"
#include "ProcStats.h"
#include "WebSettle.h"
#include "homepage/KvWebPage.h"
#include "webbridge/MyWebEngineView.h"
#include "webbridge/WebScript.h"
#include "webbridge/WebViewDataCenter.h"

#include <QElapsedTimer>
#include <QNetworkCookie>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const QString kKey = QStringLiteral("vms.notify.bench.fanout");
// The notifications go in shares, the two sides taking turns (and going first in turn),
// so that a change in the machine's load falls on both alike.
constexpr int kRounds = 8;
constexpr int kWarmUp = 50;

// The value of notification number, about 200 bytes of JSON.
std::string valueOf(int number)
{
    std::string value =
        "{\"guid\":\"{6f1c2a4e-8b3d-4c5e-9a7f-0d1e2f3a4b5c}\",\"seq\":" + std::to_string(number) +
        ",\"displayName\":\"Front entrance camera 01\",\"state\":1,\"note\":\"";
    value.append(200 - 2 - std::min<std::size_t>(value.size(), 198), 'x');
    value += "\"}";
    return value;
}

// What the container runs for a notification (checked against WebScript once).
QString scriptOf(const QString& key, const QString& value)
{
    return QStringLiteral("emitDataCacheNotify('%1', '%2')").arg(key, value);
}

// One side of the comparison: its pages, a way to send the notifications and the page
// script that reads a page's count.
struct Side
{
    QList<QWebEnginePage*> pages;
    QString countScript;
    QString lastScript;
    std::function<void(int first, int count)> send;
    int delivered = 0; // notifications every page has had so far
    // Processor time spent while delivering (seconds): the GUI thread, the pages' processes.
    double guiCpu = 0;
    double pageCpu = 0;
};

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// User plus system time of the pages' render processes so far (seconds).
double pageProcessCpuSeconds(const QList<QWebEnginePage*>& pages)
{
    qint64 ticks = 0;
    for (QWebEnginePage* page : pages)
        ticks += qMax<qint64>(0, ProcStats::cpuTicks(page->renderProcessPid()));
    return ProcStats::secondsOfTicks(ticks);
}

// Sends count notifications and waits until every page has counted them; the elapsed
// seconds, or a negative number on a failure.
double deliver(Side& side, int count, const char* who)
{
    const int first = side.delivered;
    // The /proc reads come before the GUI thread's clock, so that they do not count as its time.
    const double pagesBefore = pageProcessCpuSeconds(side.pages);
    const double guiBefore = threadCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    side.send(first, count);
    const int target = first + count;
    const bool all = BenchPages::waitForPages(
        side.pages, side.countScript, [target](const QVariant& v) { return v.toInt() >= target; },
        30000 + count * int(side.pages.size()) * 2, 2);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    side.guiCpu += threadCpuSeconds() - guiBefore;
    side.pageCpu += pageProcessCpuSeconds(side.pages) - pagesBefore;
    if (!all) {
        std::fprintf(stderr, "%s: the pages did not count %d notifications in time\n", who, target);
        return -1;
    }
    side.delivered = target;
    const QString expected = QString::fromStdString(valueOf(target - 1));
    for (QWebEnginePage* page : side.pages) {
        if (KvTest::evaluate(page, side.countScript).toInt() != target ||
            KvTest::evaluate(page, side.lastScript).toString() != expected) {
            std::fprintf(stderr, "%s: a page has a wrong count or a wrong last value\n", who);
            return -1;
        }
    }
    return seconds;
}

// The device page has listed the service's devices: their number (0 before).
const QString kListedDevices = QStringLiteral("document.querySelectorAll('tr.device').length");

bool waitListed(QWebEnginePage* page, int* devices)
{
    return BenchPages::waitForPages(
        {page}, kListedDevices,
        [devices](const QVariant& v) {
            *devices = v.toInt();
            return *devices > 0;
        },
        15000, 20);
}

// The project's pages: the device page in the client's container, once per page.
std::vector<std::unique_ptr<KvWebPage>> openProjectPages(BenchSession& session, int count, int* devices)
{
    std::vector<std::unique_ptr<KvWebPage>> pages;
    for (int i = 0; i < count; ++i) {
        auto page = std::make_unique<KvWebPage>(
            nullptr, session.serviceUrl(QStringLiteral("/web/static/#/deviceGroupManage")));
        page->resize(800, 600);
        page->show();
        pages.push_back(std::move(page));
    }
    for (auto& page : pages) {
        QWebEnginePage* engine = page->webWidgets().webView()->page();
        if (page->webWidgets().isLoading() && !BenchPages::waitLoaded(engine, QUrl(), 30000))
            return {};
        if (!BenchPages::waitForPages(
                {engine}, QStringLiteral("!!window.CWebComm && !!window.kvReceived"),
                [](const QVariant& v) { return v.toBool(); }, 15000, 20) ||
            !waitListed(engine, devices))
            return {};
    }
    return pages;
}

// The bare page's script: a counter and the last value.
QString barePageScript()
{
    return QStringLiteral("window.kvCount = 0; window.kvLast = '';\n"
                          "function emitDataCacheNotify(key, value) {\n"
                          "    window.kvCount += 1; window.kvLast = String(value); return true;\n}");
}

// The baseline's views: bare views without the client's container, bridge or relay,
// showing either the same service page as the containers or the bare page.
std::vector<std::unique_ptr<QWebEngineView>> openBareViews(BenchSession& session, int count, bool barePages,
                                                           int* devices)
{
    const QString script = barePageScript();
    const QUrl servicePage = session.serviceUrl(QStringLiteral("/web/static/#/deviceGroupManage"));
    // The same session as the containers' pages, through the cookie the service's pages
    // also accept, so that the bare views list the same devices.
    QNetworkCookie cookie(QByteArrayLiteral("userToken"), session.token().toUtf8());
    cookie.setHttpOnly(true);
    cookie.setPath(QStringLiteral("/"));
    QWebEngineProfile::defaultProfile()->cookieStore()->setCookie(cookie,
                                                                  servicePage.adjusted(QUrl::RemovePath));
    std::vector<std::unique_ptr<QWebEngineView>> views;
    for (int i = 0; i < count; ++i) {
        auto view = std::make_unique<QWebEngineView>();
        view->resize(800, 600);
        view->show();
        const bool loaded = barePages ? session.showBarePage(view->page(), script, false)
                                      : BenchPages::waitLoaded(view->page(), servicePage, 30000) &&
                                            BenchPages::waitForPages(
                                                {view->page()}, QStringLiteral("!!window.kvReceived"),
                                                [](const QVariant& v) { return v.toBool(); }, 15000, 20) &&
                                            waitListed(view->page(), devices);
        if (!loaded)
            return {};
        views.push_back(std::move(view));
    }
    return views;
}

// The relay's notifications, sent from a thread of their own as the SDK's callbacks do.
void sendThroughRelay(int first, int count)
{
    std::thread sdkThread([first, count] {
        WebViewDataCenter* relay = WebViewDataCenter::instance();
        const std::string key = kKey.toStdString();
        for (int i = first; i < first + count; ++i)
            relay->NotifyDataCache(key, valueOf(i));
    });
    sdkThread.join();
}

// Measures one page count; the two rates (project, bare), or nothing on a failure.
struct Outcome
{
    double projectRate = 0;
    double bareRate = 0;
    // Processor time per page-notification (microseconds).
    double projectGui = 0;
    double bareGui = 0;
    double projectPages = 0;
    double barePages = 0;
};

// With barePages both sides show the bare page instead of the service page, which takes
// the page's own work out of both figures.
bool measure(BenchSession& session, int pageCount, int notifications, bool barePages, Outcome& outcome)
{
    int projectDevices = 0;
    int bareDevices = 0;
    auto projectPages = openProjectPages(session, pageCount, &projectDevices);
    for (auto& page : projectPages) {
        if (barePages &&
            !session.showBarePage(page->webWidgets().webView()->page(), barePageScript(), false)) {
            std::fputs("a container did not show the bare page\n", stderr);
            return false;
        }
    }
    auto bareViews = openBareViews(session, pageCount, barePages, &bareDevices);
    if (int(projectPages.size()) != pageCount || int(bareViews.size()) != pageCount) {
        std::fputs("the pages did not load or list the devices\n", stderr);
        return false;
    }
    if (!barePages && projectDevices != bareDevices) {
        std::fprintf(stderr, "the containers list %d devices, the bare views %d\n", projectDevices,
                     bareDevices);
        return false;
    }
    WebSettle::settle(1000);

    Side project;
    for (auto& page : projectPages)
        project.pages << page->webWidgets().webView()->page();
    project.countScript =
        barePages ? QStringLiteral("window.kvCount") : QStringLiteral("window.kvReceivedCount.dataCache");
    project.lastScript =
        barePages ? QStringLiteral("window.kvLast")
                  : QStringLiteral("window.kvReceived.dataCache.length ? "
                                   "window.kvReceived.dataCache[window.kvReceived.dataCache.length - 1]"
                                   ".value : ''");
    project.send = sendThroughRelay;

    Side bare;
    for (auto& view : bareViews)
        bare.pages << view->page();
    bare.countScript = project.countScript;
    bare.lastScript = project.lastScript;
    bare.send = [&bare](int first, int count) {
        for (int i = first; i < first + count; ++i) {
            const QString script = scriptOf(kKey, QString::fromStdString(valueOf(i)));
            for (QWebEnginePage* page : bare.pages)
                page->runJavaScript(script);
        }
    };

    if (deliver(project, kWarmUp, "project") < 0 || deliver(bare, kWarmUp, "bare Qt") < 0)
        return false;
    project.guiCpu = project.pageCpu = bare.guiCpu = bare.pageCpu = 0;
    double projectSeconds = 0;
    double bareSeconds = 0;
    const int rounds = std::min(kRounds, notifications);
    for (int round = 0; round < rounds; ++round) {
        const int share = notifications / rounds + (round < notifications % rounds ? 1 : 0);
        const bool projectFirst = round % 2 == 0;
        const double first =
            projectFirst ? deliver(project, share, "project") : deliver(bare, share, "bare Qt");
        const double second =
            projectFirst ? deliver(bare, share, "bare Qt") : deliver(project, share, "project");
        if (first <= 0 || second <= 0)
            return false;
        projectSeconds += projectFirst ? first : second;
        bareSeconds += projectFirst ? second : first;
    }
    const double total = double(pageCount) * notifications;
    outcome.projectRate = total / projectSeconds;
    outcome.bareRate = total / bareSeconds;
    outcome.projectGui = project.guiCpu * 1e6 / total;
    outcome.bareGui = bare.guiCpu * 1e6 / total;
    outcome.projectPages = project.pageCpu * 1e6 / total;
    outcome.barePages = bare.pageCpu * 1e6 / total;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("KV_TEST_TMP", BenchReport::scratchDir(QStringLiteral("bench_relay_fanout")).toUtf8());
    KvTest::prepareEnvironment();
    QApplication app(argc, argv);
    KvTest::prepareApplication(app);
    const bool smoke = BenchReport::smokeRequested(app.arguments());
    const int notifications = smoke ? 50 : 2000;

    const QString sample = QString::fromStdString(valueOf(0));
    if (scriptOf(kKey, sample) !=
        WebScript::pageCall(QStringLiteral("emitDataCacheNotify"), {kKey, sample})) {
        std::fputs("the baseline's script differs from the container's\n", stderr);
        return 1;
    }

    BenchSession session;
    if (!session.start())
        return 1;
    // The home page answers the pages' token requests, as in the client.
    session.homePage();

    QElapsedTimer clock;
    clock.start();
    std::puts(BenchReport::header().toLocal8Bit().constData());
    std::fflush(stdout);
    for (const bool barePages : {false, true}) {
        for (const int pageCount : smoke ? std::vector<int>{1, 4} : std::vector<int>{1, 4, 12}) {
            Outcome outcome;
            if (!measure(session, pageCount, notifications, barePages, outcome))
                return 1;
            using BenchReport::Figure;
            const QString name = QStringLiteral("relay fan-out: %1 page(s)%2")
                                     .arg(pageCount)
                                     .arg(barePages ? QStringLiteral(", bare page") : QString());
            BenchReport::print(Figure{name, QStringLiteral("msg/s"), outcome.projectRate, outcome.bareRate,
                                      BenchReport::Better::Higher, barePages ? 0 : 0.95, 0});
            BenchReport::print(Figure{name + QStringLiteral(", GUI CPU"), QStringLiteral("us/msg"),
                                      outcome.projectGui, outcome.bareGui, BenchReport::Better::Lower, 0, 0});
            BenchReport::print(Figure{name + QStringLiteral(", page CPU"), QStringLiteral("us/msg"),
                                      outcome.projectPages, outcome.barePages, BenchReport::Better::Lower, 0,
                                      0});
        }
    }
    std::fprintf(stderr, "measured in %.1f s\n", double(clock.elapsed()) / 1000.0);
    return 0;
}
