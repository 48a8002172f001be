// bench_siteview: the views of a large site. Two local services run side by side, one with
// a site of 1,000 devices and 10,000 channels (kvservice --demo-devices 1000) and one
// with the small default site (10 devices); the small site is the baseline, so every
// figure says what the size of the site adds. Measured, taking turns between the sites:
//  - the live view page (LivePage, in this process, the client data loaded from the
//    site): opened until its device tree is painted; "Expand All" from a collapsed tree
//    until painted; a channel's name typed into the tree's filter key by key at a typing
//    pace, from the last key until the tree is painted with the result; the filter cleared
//    until the whole tree is painted again;
//  - for each of those, the longest gap of a 10 ms timer on the GUI thread and the
//    thread's own processor time within it (busy: the page froze the client);
//  - the device management page in a web view of the client's size with a session of its
//    own: from the navigation's start to the second animation frame after the first
//    device row was inserted (the rows painted), and the longest time between two
//    animation frames while its list is scrolled from top to bottom half a view a frame
//    (at least 120 frames), both on the page's clock.
// Median of 5 turns (smoke: one turn, a site of 100 devices).
#include "BenchEnvironment.h"
#include "BenchReport.h"
#include "ClientData.h"
#include "ClientSetup.h"
#include "LivePage.h"
#include "ServiceProcess.h"
#include "SkinMgr.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kStartTimeoutMs = 60000;
constexpr int kWaitMs = 20000;
// A fast typist: one key every 80 ms.
constexpr int kKeyPaceMs = 80;

double nowMs()
{
    using namespace std::chrono;
    return double(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count()) / 1000.0;
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// Turns the event loop until done() holds (checked every millisecond); false after timeoutMs.
bool spinUntil(const std::function<bool()>& done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return done();
}

// A 10 ms timer on the GUI thread: its longest gap (wall) and the thread's processor time
// within its longest gap (busy), as bench_storm measures the client's freezes.
class GapMeter
{
public:
    GapMeter()
    {
        m_beat.setTimerType(Qt::PreciseTimer);
        m_beat.setInterval(10);
        QObject::connect(&m_beat, &QTimer::timeout, [this] {
            const double wall = nowMs();
            const double cpu = threadCpuMs();
            if (m_ticks > 0) {
                m_wall = std::max(m_wall, wall - m_lastWall);
                m_busy = std::max(m_busy, cpu - m_lastCpu);
            }
            m_lastWall = wall;
            m_lastCpu = cpu;
            ++m_ticks;
        });
    }
    // Starts and waits for the first tick, so that the work after it is inside a gap.
    void start()
    {
        m_ticks = 0;
        m_wall = m_busy = 0;
        m_beat.start();
        spinUntil([this] { return m_ticks > 0; }, 1000);
    }
    // Waits for two more ticks (the gap that holds the work has closed), then stops.
    void stop()
    {
        const int until = m_ticks + 2;
        spinUntil([this, until] { return m_ticks >= until; }, 1000);
        m_beat.stop();
    }
    double wall() const { return m_wall; }
    double busy() const { return m_busy; }

private:
    QTimer m_beat;
    int m_ticks = 0;
    double m_lastWall = 0, m_lastCpu = 0, m_wall = 0, m_busy = 0;
};

// The time at which the widget was last painted (after its paint event returned).
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintWatch() override
    {
        if (m_widget)
            m_widget->removeEventFilter(this);
    }
    int paints() const { return m_paints; }
    double lastPaintMs() const { return m_last; }
    // Waits for a paint after the count given; its time, or -1.
    double waitPaintAfter(int count)
    {
        if (!spinUntil([&] { return m_paints > count; }, kWaitMs))
            return -1;
        return m_last;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint) {
            // Queued: it runs once the paint (and the rest of this flush) is done.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_last = nowMs();
                    ++m_paints;
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QPointer<QWidget> m_widget;
    int m_paints = 0;
    double m_last = 0;
};

struct Site
{
    QString name;
    std::unique_ptr<ServiceProcess> service;
    QString token;
    QByteArray devicesJson;
    int devices = 0;
    int channels = 0;
    QString lastChannelName;
};

struct Sample
{
    double ms = 0, wall = 0, busy = 0;
};

struct Samples
{
    std::map<QString, std::vector<double>> values; // figure key -> one value a turn
    void add(const QString& key, double value) { values[key].push_back(value); }
    void add(const QString& key, const Sample& sample)
    {
        add(key, sample.ms);
        add(key + QStringLiteral(" wall"), sample.wall);
        add(key + QStringLiteral(" busy"), sample.busy);
    }
    double median(const QString& key) const
    {
        const auto found = values.find(key);
        return found == values.end() ? 0 : BenchReport::statsOf(found->second).median;
    }
};

bool startSite(Site* site, const QString& dir, const QStringList& arguments, QString* error)
{
    site->service = std::make_unique<ServiceProcess>();
    if (!site->service->start(dir, kStartTimeoutMs, arguments) ||
        !site->service->createAdministrator(QLatin1String(ClientSetup::kUser),
                                            QLatin1String(ClientSetup::kPassword))) {
        *error = site->service->errorString();
        return false;
    }
    site->token =
        site->service->login(QLatin1String(ClientSetup::kUser), QLatin1String(ClientSetup::kPassword));
    QNetworkAccessManager network;
    QNetworkRequest request(site->service->url(QStringLiteral("/api/devices")));
    request.setRawHeader(QByteArrayLiteral("Authorization"), "Bearer " + site->token.toLatin1());
    QNetworkReply* reply = network.get(request);
    spinUntil([reply] { return reply->isFinished(); }, kWaitMs);
    const QJsonObject tree =
        QJsonDocument::fromJson(reply->isFinished() ? reply->readAll() : QByteArray()).object();
    reply->abort();
    reply->deleteLater();
    if (site->token.isEmpty() || !tree.value(QStringLiteral("groups")).isArray()) {
        *error = QStringLiteral("no device tree");
        return false;
    }
    site->devicesJson = QJsonDocument(tree).toJson(QJsonDocument::Compact);
    for (const QJsonValue& group : tree.value(QStringLiteral("groups")).toArray())
        for (const QJsonValue& device : group.toObject().value(QStringLiteral("devices")).toArray()) {
            ++site->devices;
            for (const QJsonValue& channel : device.toObject().value(QStringLiteral("channels")).toArray()) {
                ++site->channels;
                site->lastChannelName = channel.toObject().value(QStringLiteral("name")).toString();
            }
        }
    return site->channels > 0;
}

// The live view page against one site; false with a message when a step did not finish.
bool measureLivePage(const Site& site, Samples* samples, QString* error)
{
    if (!kvClientData()->LoadFromJson(site.devicesJson)) {
        *error = QStringLiteral("the client data did not take the device tree");
        return false;
    }
    GapMeter meter;
    Sample open;
    meter.start();
    const double t0 = nowMs();
    auto page = std::make_unique<LivePage>();
    page->resize(1280, 800);
    PaintWatch watch(page->deviceTree()->viewport());
    page->init(1, 0, nullptr);
    page->show();
    const double painted = watch.waitPaintAfter(0);
    meter.stop();
    if (painted < 0) {
        *error = QStringLiteral("the live view's tree was not painted");
        return false;
    }
    open = {painted - t0, meter.wall(), meter.busy()};
    samples->add(QStringLiteral("open"), open);
    QTreeWidget* tree = page->deviceTree();
    if (tree->topLevelItemCount() == 0) {
        *error = QStringLiteral("the live view's tree is empty");
        return false;
    }

    // Expand All from a tree of collapsed groups, through the tree's menu.
    auto* expandAll = tree->findChild<QAction*>(QStringLiteral("expandAllAction"));
    auto* collapseAll = tree->findChild<QAction*>(QStringLiteral("collapseAllAction"));
    if (!expandAll || !collapseAll) {
        *error = QStringLiteral("the tree has no Expand All / Collapse All");
        return false;
    }
    int before = watch.paints();
    collapseAll->trigger();
    watch.waitPaintAfter(before);
    meter.start();
    before = watch.paints();
    double t = nowMs();
    expandAll->trigger();
    double done = watch.waitPaintAfter(before);
    meter.stop();
    if (done < 0) {
        *error = QStringLiteral("the expanded tree was not painted");
        return false;
    }
    samples->add(QStringLiteral("expand"), Sample{done - t, meter.wall(), meter.busy()});

    // A channel's name typed into the filter, key by key. Each result the page shows is
    // noted with its time and the count of paints before it: the result is on screen with
    // the paint after it, or at once when it changed no row (no paint comes then).
    QLineEdit* filter = page->deviceTreeFilter();
    filter->setFocus();
    std::map<QString, std::pair<int, double>> shownAt; // filter text -> (paints before, time)
    QObject::connect(page.get(), &PlayPageBase::deviceTreeFiltered, page.get(), [&](const QString& text) {
        shownAt[text] = {watch.paints(), nowMs()};
    });
    const auto resultShown = [&](const QString& text) {
        if (!spinUntil([&] { return shownAt.count(text) > 0; }, kWaitMs))
            return -1.0;
        const auto [paints, time] = shownAt[text];
        if (spinUntil([&, paints = paints] { return watch.paints() > paints; }, 300))
            return watch.lastPaintMs();
        return time;
    };
    meter.start();
    double lastKey = 0;
    for (const QChar ch : site.lastChannelName) {
        QTest::keyClick(filter, ch.toLatin1());
        lastKey = nowMs();
        const double until = lastKey + kKeyPaceMs;
        spinUntil([until] { return nowMs() >= until; }, kKeyPaceMs + 5);
    }
    done = resultShown(site.lastChannelName);
    meter.stop();
    if (done < 0) {
        *error = QStringLiteral("the filter's result was not shown");
        return false;
    }
    samples->add(QStringLiteral("filter"), Sample{done - lastKey, meter.wall(), meter.busy()});

    // Cleared: the whole tree again.
    shownAt.clear();
    meter.start();
    t = nowMs();
    filter->clear();
    done = resultShown(QString());
    meter.stop();
    if (done < 0) {
        *error = QStringLiteral("the cleared filter's tree was not shown");
        return false;
    }
    samples->add(QStringLiteral("clear"), Sample{done - t, meter.wall(), meter.busy()});
    // A record the client sends the page, timed until the tree is painted.
    const auto timeRecord = [&](int type, const QString& key) {
        KV::_NOTIFY_PARAM record;
        record.type = type;
        meter.start();
        const int painted = watch.paints();
        const double sent = nowMs();
        page->setNotify(&record);
        const double shown = watch.waitPaintAfter(painted);
        meter.stop();
        if (shown < 0) {
            *error = QStringLiteral("the tree was not painted after the record for ") + key;
            return false;
        }
        samples->add(key, Sample{shown - sent, meter.wall(), meter.busy()});
        return true;
    };
    // The statuses taken again (after a reconnection), and the device tree changed
    // (rebuilt from the client data); each with the first channel's status changed in the
    // client data, so that the paint has something to show.
    const QJsonObject firstDevice = QJsonDocument::fromJson(site.devicesJson)
                                        .object()
                                        .value(QStringLiteral("groups"))
                                        .toArray()
                                        .first()
                                        .toObject()
                                        .value(QStringLiteral("devices"))
                                        .toArray()
                                        .first()
                                        .toObject();
    const std::string firstGuid = firstDevice.value(QStringLiteral("guid")).toString().toStdString();
    kvClientData()->SetDeviceState(firstGuid, 1, 0);
    if (!timeRecord(KV::NOTIFY_PLAY_STATE, QStringLiteral("statuses")))
        return false;
    kvClientData()->SetDeviceState(firstGuid, 1, 1);
    if (!timeRecord(KV::NOTIFY_DEVICE_TREE_CHANGED, QStringLiteral("rebuilt")))
        return false;
    // A device fewer: the tree is built again.
    QJsonObject fewer = QJsonDocument::fromJson(site.devicesJson).object();
    QJsonArray groups = fewer.value(QStringLiteral("groups")).toArray();
    QJsonObject lastGroup = groups.last().toObject();
    QJsonArray devices = lastGroup.value(QStringLiteral("devices")).toArray();
    devices.removeLast();
    lastGroup.insert(QStringLiteral("devices"), devices);
    groups.replace(groups.size() - 1, lastGroup);
    fewer.insert(QStringLiteral("groups"), groups);
    kvClientData()->LoadFromJson(QJsonDocument(fewer).toJson(QJsonDocument::Compact));
    if (!timeRecord(KV::NOTIFY_DEVICE_TREE_CHANGED, QStringLiteral("rebuilt fewer")))
        return false;
    page->unInit(nullptr);
    return true;
}

// Notes, on the page's clock, the second animation frame after the first device row.
const char* kFirstRowProbe = R"((function () {
    var probe = { shown: -1 };
    window.__kvSiteView = probe;
    var observer = new MutationObserver(function () {
        if (!document.querySelector("tr.device"))
            return;
        observer.disconnect();
        requestAnimationFrame(function () {
            requestAnimationFrame(function () {
                probe.shown = performance.now();
                var list = performance.getEntriesByType("resource").filter(function (entry) {
                    return entry.name.indexOf("/api/devices") >= 0;
                });
                probe.listAnswered = list.length ? list[0].responseEnd : -1;
                probe.listAsked = list.length ? list[0].startTime : -1;
            });
        });
    });
    observer.observe(document, { childList: true, subtree: true });
})();)";

// Scrolls the device list half a view a frame to its end (at least 120 frames).
const char* kScroll = R"((function () {
    var main = document.querySelector(".panel.main");
    var run = { done: false, frames: 0, longest: 0, last: 0, slow: [] };
    window.__kvScroll = run;
    main.scrollTop = 0;
    var step = Math.max(1, Math.round(main.clientHeight / 2));
    function frame(time) {
        if (run.last) {
            run.longest = Math.max(run.longest, time - run.last);
            if (time - run.last > 34)
                run.slow.push([run.frames, Math.round(time - run.last), main.scrollTop]);
        }
        run.last = time;
        ++run.frames;
        var atEnd = main.scrollTop + main.clientHeight >= main.scrollHeight - 1;
        if ((atEnd && run.frames >= 120) || run.frames > 5000) {
            run.done = true;
            return;
        }
        main.scrollTop = atEnd ? 0 : main.scrollTop + step;
        requestAnimationFrame(frame);
    }
    requestAnimationFrame(frame);
    return true;
})())";

QVariant evaluate(QWebEnginePage* page, const QString& script)
{
    QVariant value;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& result) {
        value = result;
        done = true;
    });
    spinUntil([&] { return done; }, kWaitMs);
    return value;
}

bool waitScript(QWebEnginePage* page, const QString& script, const std::function<bool(const QVariant&)>& ok)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kWaitMs) {
        if (ok(evaluate(page, script)))
            return true;
        spinUntil([] { return false; }, 20);
    }
    return false;
}

class DevicePageView
{
public:
    DevicePageView(const Site& site)
    {
        m_profile = std::make_unique<QWebEngineProfile>(); // off the record
        const QUrl origin = site.service->url(QStringLiteral("/"));
        QWebEngineCookieStore* cookies = m_profile->cookieStore();
        QSignalSpy added(cookies, &QWebEngineCookieStore::cookieAdded);
        cookies->setCookie(QNetworkCookie(QByteArrayLiteral("userToken"), site.token.toLatin1()), origin);
        cookies->setCookie(QNetworkCookie(QByteArrayLiteral("language"), QByteArrayLiteral("en")), origin);
        spinUntil([&] { return added.size() >= 2; }, 3000);
        QWebEngineScript probe;
        probe.setName(QStringLiteral("siteViewProbe"));
        probe.setInjectionPoint(QWebEngineScript::DocumentCreation);
        probe.setWorldId(QWebEngineScript::MainWorld);
        probe.setSourceCode(QString::fromUtf8(kFirstRowProbe));
        m_profile->scripts()->insert(probe);
        m_url = site.service->url(QStringLiteral("/web/static/#/deviceGroupManage"));
    }
    ~DevicePageView()
    {
        m_view.reset();
        m_profile.reset();
    }

    // One load: first paint of the rows and the scroll's longest frame gap (page clock).
    bool measure(Samples* samples, QString* error)
    {
        m_view = std::make_unique<QWebEngineView>();
        auto* page = new QWebEnginePage(m_profile.get(), m_view.get());
        m_view->setPage(page);
        // The client's web tab on the offscreen screen.
        m_view->resize(1280, 760);
        m_view->show();
        m_view->load(m_url);
        double shown = -1;
        if (!waitScript(page, QStringLiteral("window.__kvSiteView ? window.__kvSiteView.shown : -1"),
                        [&](const QVariant& v) {
                            shown = v.toDouble();
                            return shown >= 0;
                        })) {
            *error = QStringLiteral("the device page listed no devices");
            return false;
        }
        samples->add(QStringLiteral("web first paint"), shown);
        // Where the time went, for the log: the device list's request and its answer.
        const QVariantMap probe = evaluate(page, QStringLiteral("window.__kvSiteView")).toMap();
        std::fprintf(stderr,
                     "bench_siteview: device page: list asked at %.1f ms, answered at %.1f ms, rows painted "
                     "at %.1f ms\n",
                     probe.value(QStringLiteral("listAsked")).toDouble(),
                     probe.value(QStringLiteral("listAnswered")).toDouble(), shown);
        evaluate(page, QString::fromUtf8(kScroll));
        QVariantMap run;
        if (!waitScript(page, QStringLiteral("window.__kvScroll"), [&](const QVariant& v) {
                run = v.toMap();
                return run.value(QStringLiteral("done")).toBool();
            })) {
            *error = QStringLiteral("the device page's scroll did not end");
            return false;
        }
        samples->add(QStringLiteral("web scroll gap"), run.value(QStringLiteral("longest")).toDouble());
        // The frames that came late (number, gap, scroll position), for the log.
        std::fprintf(stderr, "bench_siteview: device page: late frames %s\n",
                     QJsonDocument::fromVariant(run.value(QStringLiteral("slow")))
                         .toJson(QJsonDocument::Compact)
                         .constData());
        samples->add(QStringLiteral("web scroll frames"), run.value(QStringLiteral("frames")).toDouble());
        m_view.reset();
        return true;
    }

private:
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<QWebEngineView> m_view;
    QUrl m_url;
};

} // namespace

int main(int argc, char** argv)
{
    BenchEnvironment::prepare();
    const QString scratch = BenchReport::scratchDir(QStringLiteral("bench_siteview"));
    ClientSetup(scratch).prepareEnvironment();
    QApplication app(argc, argv);
    ClientSetup::setApplicationNames(app);
    // The client's look: its style sheet is what the tree's items are sized and drawn with.
    if (QString qss; kvSkinMgr()->getQss(qss))
        app.setStyleSheet(qss);
    const bool smoke = BenchReport::smokeRequested(app.arguments());
    const int devices = smoke ? 100 : 1000;
    const int turns = smoke ? 1 : 5;

    QString error;
    Site large, small;
    if (!startSite(&large, QDir(scratch).absoluteFilePath(QStringLiteral("large-service")),
                   {QStringLiteral("--demo-devices"), QString::number(devices)}, &error)) {
        std::fprintf(stderr, "bench_siteview: the large site: %s\n", qPrintable(error));
        return 1;
    }
    if (!startSite(&small, QDir(scratch).absoluteFilePath(QStringLiteral("small-service")), {}, &error)) {
        std::fprintf(stderr, "bench_siteview: the small site: %s\n", qPrintable(error));
        return 1;
    }
    std::fprintf(stderr, "bench_siteview: large site %d devices, %d channels; small site %d, %d\n",
                 large.devices, large.channels, small.devices, small.channels);

    Samples largeSamples, smallSamples;
    {
        DevicePageView largeWeb(large), smallWeb(small);
        for (int turn = 0; turn < turns; ++turn) {
            // Taking turns, the large site first in every other one, so that a change in the
            // machine's load falls on both alike.
            for (const bool largeSite :
                 turn % 2 == 0 ? std::vector<bool>{true, false} : std::vector<bool>{false, true}) {
                Samples* samples = largeSite ? &largeSamples : &smallSamples;
                if (!measureLivePage(largeSite ? large : small, samples, &error) ||
                    !(largeSite ? largeWeb : smallWeb).measure(samples, &error)) {
                    std::fprintf(stderr, "bench_siteview: %s site: %s\n", largeSite ? "large" : "small",
                                 qPrintable(error));
                    return 1;
                }
            }
        }
    }

    using BenchReport::Better;
    using BenchReport::Figure;
    const QString size = QStringLiteral("site view %1 ch: ").arg(large.channels);
    std::puts(qPrintable(BenchReport::header()));
    const auto figure = [&](const QString& name, const QString& key, double targetValue) {
        BenchReport::print(Figure{size + name, QStringLiteral("ms"), largeSamples.median(key),
                                  smallSamples.median(key), Better::Lower, 0, targetValue});
    };
    const struct
    {
        const char* name;
        const char* key;
    } steps[] = {{"live view opened, tree shown", "open"},
                 {"live view tree, Expand All", "expand"},
                 {"live view filter typed, to result shown", "filter"},
                 {"live view filter cleared, to tree shown", "clear"},
                 {"live view statuses taken again (record 13), to tree shown", "statuses"},
                 {"live view device tree changed (record 58), to tree shown", "rebuilt"},
                 {"live view device tree changed, a device fewer, to tree rebuilt", "rebuilt fewer"}};
    for (const auto& step : steps) {
        const QString key = QLatin1String(step.key);
        figure(QLatin1String(step.name), key, 100);
        figure(QLatin1String(step.name) + QStringLiteral(", longest GUI timer gap, thread busy"),
               key + QStringLiteral(" busy"), 50);
        figure(QLatin1String(step.name) + QStringLiteral(", longest GUI timer gap, wall"),
               key + QStringLiteral(" wall"), 0);
    }
    figure(QStringLiteral("device page, first paint of the list"), QStringLiteral("web first paint"), 300);
    figure(QStringLiteral("device page, scroll, longest frame gap"), QStringLiteral("web scroll gap"), 50);
    BenchReport::print(Figure{size + QStringLiteral("device page, scroll, frames"), QStringLiteral("frames"),
                              largeSamples.median(QStringLiteral("web scroll frames")),
                              smallSamples.median(QStringLiteral("web scroll frames")), Better::Higher, 0,
                              0});
    return 0;
}
