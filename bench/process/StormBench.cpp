// bench_storm: an alarm storm. The client runs as a user leaves it (bench_memory's main
// window, logged in) with the real-time alarm panel and the alarm information page open,
// while its service raises 100 alarms (and makes 100 status changes) a second for 60 s
// (kvservice --activity-rate 100, turned on through its control route). Measured:
//  - whether any alarm is lost: the alarms each page received against those the service
//    sent (counted on an SDK link of the benchmark's own, on a thread of its own);
//  - the longest gap of a 10 ms timer on the GUI thread, and of it the GUI thread's own
//    processor time (a gap in which the thread itself worked is a freeze of the client; the
//    rest of a gap is the machine's other work);
//  - the memory the storm leaves behind (PSS after it and a settle, less before);
//  - the time from the service's alarm (its push on the benchmark's link) to the first
//    frame in which the alarm information page has its row, median and p99.
// The smoke run: 20 alarms a second for 3 s.
#include "BenchEnvironment.h"
#include "BenchReport.h"
#include "LiveClient.h"
#include "ProcStats.h"
#include "WebSettle.h"
#include "homepage/HomePageEntries.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebSocket>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

namespace {

// Where memory went: PSS (kB) of this process and of each web engine process, on
// standard error (the benchmark's log), for the profile of a growth.
void logPssByProcess(const char* when, qint64 excluded)
{
    const qint64 self = QCoreApplication::applicationPid();
    QStringList parts{QStringLiteral("self %1").arg(ProcStats::pssKb(self))};
    for (qint64 pid : ProcStats::descendantsOf(self, {excluded}))
        parts << QStringLiteral("%1 %2").arg(pid).arg(ProcStats::pssKb(pid));
    std::fprintf(stderr, "bench_storm: PSS kB %s: %s\n", when, qPrintable(parts.join(QStringLiteral(", "))));
}

// Which renderer is which page, and what its script holds: its heap (exact with
// --enable-precise-memory-info, which the benchmark sets) and its elements.
void logPages(const char* when, const QList<QWebEnginePage*>& pages)
{
    QStringList parts;
    for (QWebEnginePage* page : pages) {
        parts << QStringLiteral("%1 %2")
                     .arg(page->renderProcessPid())
                     .arg(LivePage::evaluate(
                              page,
                              QStringLiteral("location.hash + ' heap ' + (performance.memory ? "
                                             "Math.round(performance.memory.usedJSHeapSize / 1024) : -1) + "
                                             "' kB, ' + document.getElementsByTagName('*').length + "
                                             "' elements'"))
                              .toString());
    }
    std::fprintf(stderr, "bench_storm: pages %s: %s\n", when, qPrintable(parts.join(QStringLiteral("; "))));
}

double epochMs()
{
    using namespace std::chrono;
    return double(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// An SDK link of the benchmark's own on a thread of its own: when the service pushed each
// alarm (by its id), as free of the GUI thread's load as the client's own link is.
class AlarmListener : public QObject
{
public:
    void open(const QUrl& url)
    {
        m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        connect(m_socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
            const double now = epochMs();
            const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
            if (frame.value(QStringLiteral("type")).toString() == QLatin1String("welcome")) {
                QMutexLocker lock(&m_lock);
                m_welcomed = true;
                return;
            }
            if (frame.value(QStringLiteral("key")).toString() != QLatin1String("vms.notify.alarm"))
                return;
            const int id = QJsonDocument::fromJson(frame.value(QStringLiteral("value")).toString().toUtf8())
                               .object()
                               .value(QStringLiteral("id"))
                               .toInt();
            QMutexLocker lock(&m_lock);
            m_sent.emplace(id, now);
        });
        m_socket->open(url);
    }
    bool welcomed()
    {
        QMutexLocker lock(&m_lock);
        return m_welcomed;
    }
    std::map<int, double> sent()
    {
        QMutexLocker lock(&m_lock);
        return m_sent;
    }

private:
    QWebSocket* m_socket = nullptr;
    QMutex m_lock;
    bool m_welcomed = false;
    std::map<int, double> m_sent; // alarm id -> epoch ms of its push
};

// Watches the page's alarm notifications: each alarm id once, when it arrived and the
// first frame in which the alarm information page has its row (page clock, ms since the
// epoch). The page draws pushed alarms at an animation frame; the probe's frame callback,
// asked for after the page's handler, runs after the page's drawing in the same frame.
const char* kProbe = R"((function () {
    var probe = { ids: {}, count: 0, paint: [] };
    window.__kvStorm = probe;
    var handler = window.emitDataCacheNotify;
    function painted(id, frames) {
        requestAnimationFrame(function () {
            var table = document.querySelector("#view-alarmInformation tbody");
            if (table && frames < 600 && !table.querySelector('tr[data-id="' + id + '"]')) {
                painted(id, frames + 1);
                return;
            }
            probe.paint.push([id, performance.timeOrigin + performance.now()]);
        });
    }
    window.emitDataCacheNotify = function (key, value) {
        var result = handler.apply(this, arguments);
        if (key === "vms.notify.alarm") {
            var id;
            try { id = JSON.parse(value).id; } catch (e) { id = undefined; }
            if (id !== undefined && !probe.ids[id]) {
                probe.ids[id] = 1;
                probe.count += 1;
                painted(id, 0);
            }
        }
        return result;
    };
    return typeof handler === "function";
})())";

// Page clock minus process clock, from the round trip with the smallest delay of a few.
double pageClockOffsetMs(QWebEnginePage* page)
{
    double best = 1e9;
    double offset = 0;
    for (int i = 0; i < 8; ++i) {
        const double before = epochMs();
        const double pageTime =
            LivePage::evaluate(page, QStringLiteral("performance.timeOrigin + performance.now()")).toDouble();
        const double after = epochMs();
        if (after - before < best) {
            best = after - before;
            offset = pageTime - (before + after) / 2;
        }
    }
    return offset;
}

bool setActivity(LiveClient& client, bool on)
{
    QNetworkAccessManager network;
    QNetworkRequest request(client.service().url(QStringLiteral("/control/activity")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = network.post(
        request, QJsonDocument(QJsonObject{{QStringLiteral("on"), on}}).toJson(QJsonDocument::Compact));
    QElapsedTimer clock;
    clock.start();
    while (!reply->isFinished() && clock.elapsed() < 5000)
        WebSettle::settle(10);
    const bool ok = reply->isFinished() && reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    BenchEnvironment::prepare();
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --enable-precise-memory-info");
    const QString scratch = BenchReport::scratchDir(QStringLiteral("bench_storm"));
    LiveClient::prepareEnvironment(scratch);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ClientSetup::setApplicationNames(app);
    LiveClient client(scratch);
    const bool smoke = BenchReport::smokeRequested(app.arguments());
    const int rate = smoke ? 20 : 100;
    const int seconds = smoke ? 3 : 60;
    const int settleMs = smoke ? 1000 : 3000;

    QString error;
    QWebEnginePage* panel = nullptr;
    QWebEnginePage* information = nullptr;
    if (!client.start({QStringLiteral("--control"), QStringLiteral("on"), QStringLiteral("--activity-rate"),
                       QString::number(rate)},
                      &error) ||
        !(panel = client.openAlarmPanel(&error)) ||
        !(information = client.openEntry(int(HomePageFunction::AlarmInformation), &error))) {
        std::fprintf(stderr, "bench_storm: %s\n", qPrintable(error));
        return 1;
    }
    for (QWebEnginePage* page : {panel, information}) {
        if (!LivePage::evaluate(page, QString::fromLatin1(kProbe)).toBool()) {
            std::fputs("bench_storm: a page's alarm handler could not be watched\n", stderr);
            return 1;
        }
    }
    const double informationOffset = pageClockOffsetMs(information);

    QThread listenerThread;
    auto* listener = new AlarmListener;
    listener->moveToThread(&listenerThread);
    QObject::connect(&listenerThread, &QThread::finished, listener, &QObject::deleteLater);
    listenerThread.start();
    const QString token = client.token();
    QUrl link(QStringLiteral("ws://127.0.0.1:%1/sdk").arg(client.service().port()));
    link.setQuery(QStringLiteral("token=") + token);
    QMetaObject::invokeMethod(listener, [listener, link] { listener->open(link); });
    QElapsedTimer waiting;
    waiting.start();
    while (!listener->welcomed() && waiting.elapsed() < 10000)
        WebSettle::settle(20);
    if (token.isEmpty() || !listener->welcomed()) {
        std::fputs("bench_storm: the benchmark's own SDK link did not come up\n", stderr);
        return 1;
    }

    WebSettle::settle(settleMs);
    const qint64 pssBefore = client.pssKb();
    logPssByProcess("before", client.service().pid());
    logPages("before", {panel, information});

    // The GUI thread's 10 ms timer.
    double lastWall = 0, lastCpu = 0, longestGap = 0, longestBusy = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(10);
    QObject::connect(&beat, &QTimer::timeout, &app, [&] {
        const double wall = epochMs();
        const double cpu = threadCpuMs();
        if (lastWall > 0 && wall - lastWall > longestGap)
            longestGap = wall - lastWall;
        if (lastWall > 0 && cpu - lastCpu > longestBusy)
            longestBusy = cpu - lastCpu;
        lastWall = wall;
        lastCpu = cpu;
    });

    if (!setActivity(client, true)) {
        std::fputs("bench_storm: the service's activity could not be turned on\n", stderr);
        return 1;
    }
    beat.start();
    WebSettle::settle(seconds * 1000);
    beat.stop();
    if (!setActivity(client, false)) {
        std::fputs("bench_storm: the service's activity could not be turned off\n", stderr);
        return 1;
    }

    // Every alarm the service sent reaches both pages, or the wait gives up.
    WebSettle::settle(500);
    const std::map<int, double> sent = listener->sent();
    const int sentCount = int(sent.size());
    int panelCount = 0;
    int informationCount = 0;
    const auto counted = [sentCount](int* count) {
        return [count, sentCount](const QVariant& v) {
            *count = v.toInt();
            return *count >= sentCount;
        };
    };
    LivePage::waitFor(panel, QStringLiteral("window.__kvStorm.count"), counted(&panelCount), 20000, 200);
    LivePage::waitFor(information, QStringLiteral("window.__kvStorm.count"), counted(&informationCount),
                      20000, 200);
    WebSettle::settle(settleMs);
    const qint64 pssAfter = client.pssKb();
    logPssByProcess("after", client.service().pid());
    logPages("after", {panel, information});
    // With --js-flags=--expose-gc in QTWEBENGINE_CHROMIUM_FLAGS: what of the growth is garbage.
    if (LivePage::evaluate(information, QStringLiteral("typeof gc === 'function'")).toBool()) {
        for (QWebEnginePage* page : {panel, information})
            LivePage::evaluate(page, QStringLiteral("gc(); true"));
        WebSettle::settle(settleMs);
        logPssByProcess("after a collection", client.service().pid());
        logPages("after a collection", {panel, information});
    }

    std::vector<double> latencies;
    const QVariantList painted =
        LivePage::evaluate(information, QStringLiteral("window.__kvStorm.paint"), 30000).toList();
    for (const QVariant& entry : painted) {
        const QVariantList pair = entry.toList();
        const auto found = sent.find(pair.value(0).toInt());
        if (found != sent.end())
            latencies.push_back(pair.value(1).toDouble() - informationOffset - found->second);
    }
    listenerThread.quit();
    listenerThread.wait(5000);

    using BenchReport::Better;
    using BenchReport::Figure;
    const BenchReport::Stats latency = BenchReport::statsOf(latencies);
    const QString name = QStringLiteral("storm %1/s %2 s: ").arg(rate).arg(seconds);
    std::puts(qPrintable(BenchReport::header()));
    BenchReport::print(Figure{name + QStringLiteral("alarms sent by the service"), QStringLiteral("alarms"),
                              double(sentCount), 0, Better::Higher, 0, 0});
    BenchReport::print(Figure{name + QStringLiteral("received, alarm panel"), QStringLiteral("alarms"),
                              double(panelCount), double(sentCount), Better::Higher, 1.0, 0});
    BenchReport::print(Figure{name + QStringLiteral("received, alarm information"), QStringLiteral("alarms"),
                              double(informationCount), double(sentCount), Better::Higher, 1.0, 0});
    BenchReport::print(Figure{name + QStringLiteral("longest GUI timer gap, thread busy"),
                              QStringLiteral("ms"), longestBusy, 0, Better::Lower, 0, 100});
    BenchReport::print(Figure{name + QStringLiteral("longest GUI timer gap, wall"), QStringLiteral("ms"),
                              longestGap, 0, Better::Lower, 0, 0});
    BenchReport::print(Figure{name + QStringLiteral("memory growth"), QStringLiteral("MB"),
                              double(pssAfter - pssBefore) / 1024.0, 0, Better::Lower, 0, 50});
    BenchReport::print(Figure{name + QStringLiteral("alarm to row shown, median"), QStringLiteral("ms"),
                              latency.median, 0, Better::Lower, 0, 0});
    BenchReport::print(Figure{name + QStringLiteral("alarm to row shown, p99"), QStringLiteral("ms"),
                              latency.p99, 0, Better::Lower, 0, 0});
    // A page that lost alarms or could not be read in time is a missed figure, not a failure
    // to measure; no alarm from the service at all is.
    return sentCount > 0 ? 0 : 1;
}
