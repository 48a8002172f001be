// A device status map of 10,000 channels (1,250 devices of 8 channels) taken the way the
// home page's device-status callback takes it from the client SDK (on an SDK thread: the
// client data's setters, then the relay) to the open device management page: the time to
// the relay's JSON text and the time until the page's handler has run. The baseline: the
// same map written as compact JSON with QJsonDocument by hand and run with runJavaScript
// into a bare view that shows the same device page, logged in with the same session (its
// cookie) and listing the same devices, so that the same handler runs on both sides.

#include "BenchPages.h"
#include "BenchReport.h"
#include "BenchSession.h"
#include "ClientData.h"
#include "KvTestMain.h"
#include "PageScript.h"
#include "WebSettle.h"
#include "webbridge/WebViewDataCenter.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using StatusMap = WebViewDataCenter::StatusMap;

constexpr int kDevices = 1250;
constexpr int kChannels = 8;
// Only the benchmark's own maps are this long; the home page's small refreshes are not.
constexpr int kMarkedLength = 100000;

StatusMap statusMap(int variant)
{
    StatusMap status;
    for (int device = 0; device < kDevices; ++device) {
        char guid[64];
        std::snprintf(guid, sizeof guid, "{5a0c%04x-1e2b-4c3d-8e4f-%012x}", device, device * 7919);
        auto& channels = status[guid];
        for (int channel = 1; channel <= kChannels; ++channel)
            channels[channel] = (device + channel + variant) % 3 == 0 ? 0 : 1;
    }
    return status;
}

// The baseline's text: the same array, written by hand.
QString handWrittenJson(const StatusMap& status)
{
    QJsonArray devices;
    for (const auto& [guid, channels] : status) {
        QJsonArray info;
        for (const auto& [channelId, state] : channels)
            info.append(
                QJsonObject{{QStringLiteral("channelId"), channelId}, {QStringLiteral("status"), state}});
        devices.append(QJsonObject{{QStringLiteral("guid"), QString::fromStdString(guid)},
                                   {QStringLiteral("info"), info}});
    }
    return QString::fromUtf8(QJsonDocument(devices).toJson(QJsonDocument::Compact));
}

// What the home page's device-status callback does on the SDK's thread.
void deviceStatusCallback(StatusMap& status)
{
    ClientData* data = kvClientData();
    for (const auto& [deviceId, channels] : status) {
        for (const auto& [channelNo, state] : channels)
            data->SetDeviceState(deviceId, channelNo, state);
    }
    WebViewDataCenter::instance()->NotifyDevStatus(status);
}

// The page notes when its handler for a long status text has returned (page clock, ms
// since the epoch) in window.__kvMarks.
const char* kMarkProject = R"((function () {
    window.__kvMarks = [];
    var handler = window.emitDevStatus;
    window.emitDevStatus = function (message) {
        var result = handler(message);
        if (String(message).length > %1)
            window.__kvMarks.push(performance.timeOrigin + performance.now());
        return result;
    };
    return true;
})())";

// The device page has listed the service's devices: their number (0 before).
const QString kListedDevices = QStringLiteral("document.querySelectorAll('tr.device').length");

int listedDevices(QWebEnginePage* page)
{
    int devices = 0;
    BenchPages::waitForPages(
        {page}, kListedDevices,
        [&devices](const QVariant& v) {
            devices = v.toInt();
            return devices > 0;
        },
        15000, 20);
    return devices;
}

// Waits for mark number index of page; its time on the process clock, or a negative
// number on a time-out.
double markTime(QWebEnginePage* page, int index, double offsetMs)
{
    const QString count = QStringLiteral("window.__kvMarks.length");
    if (!BenchPages::waitForPages(
            {page}, count, [index](const QVariant& v) { return v.toInt() > index; }, 20000, 1))
        return -1;
    return KvTest::evaluate(page, QStringLiteral("window.__kvMarks[%1]").arg(index)).toDouble() - offsetMs;
}

struct Times
{
    std::vector<double> json;
    std::vector<double> page;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("KV_TEST_TMP", BenchReport::scratchDir(QStringLiteral("bench_devstatus")).toUtf8());
    KvTest::prepareEnvironment();
    QApplication app(argc, argv);
    KvTest::prepareApplication(app);
    const int repeats = BenchReport::smokeRequested(app.arguments()) ? 2 : 10;

    BenchSession session;
    if (!session.start())
        return 1;
    QWebEnginePage* projectPage = session.openDevicePage();
    if (!projectPage)
        return 1;
    // The bare view: the same page with the same session, through the cookie the
    // service's pages also accept, and the same size as the home page's view.
    const QUrl devicePage(session.serviceUrl(QStringLiteral("/web/static/#/deviceGroupManage")));
    QNetworkCookie cookie(QByteArrayLiteral("userToken"), session.token().toUtf8());
    cookie.setHttpOnly(true);
    cookie.setPath(QStringLiteral("/"));
    QWebEngineProfile::defaultProfile()->cookieStore()->setCookie(cookie,
                                                                  devicePage.adjusted(QUrl::RemovePath));
    QWebEngineView bareView;
    const QWebEngineView* projectView = QWebEngineView::forPage(projectPage);
    bareView.resize(projectView ? projectView->size() : QSize(1280, 800));
    bareView.show();
    if (!BenchPages::waitLoaded(bareView.page(), devicePage, 30000)) {
        std::fputs("the bare view did not load the device page\n", stderr);
        return 1;
    }
    if (!BenchPages::waitForPages(
            {projectPage}, QStringLiteral("!!window.CWebComm && kv.currentView() === '/deviceGroupManage'"),
            [](const QVariant& v) { return v.toBool(); }, 15000, 20)) {
        std::fputs("the device page did not show\n", stderr);
        return 1;
    }
    const int projectDevices = listedDevices(projectPage);
    const int bareDevices = listedDevices(bareView.page());
    if (projectDevices == 0 || projectDevices != bareDevices) {
        std::fprintf(stderr, "the device page lists %d devices, the bare view %d\n", projectDevices,
                     bareDevices);
        return 1;
    }
    WebSettle::settle(1500); // the pages' own first requests
    for (QWebEnginePage* page : {projectPage, bareView.page()}) {
        if (!KvTest::evaluate(page, QString::fromLatin1(kMarkProject).arg(kMarkedLength)).toBool()) {
            std::fputs("the device page's handler could not be watched\n", stderr);
            return 1;
        }
    }
    const double projectOffset = BenchPages::pageClockOffsetMs(projectPage);
    const double bareOffset = BenchPages::pageClockOffsetMs(bareView.page());

    // When the relay's text is ready, and its length: noted on the thread that emits.
    std::atomic<double> jsonReady{0};
    std::atomic<qsizetype> projectLength{0};
    QObject watch;
    QObject::connect(
        WebViewDataCenter::instance(), &WebViewDataCenter::emitDevStatus, &watch,
        [&jsonReady, &projectLength](const QString& text) {
            if (text.size() > kMarkedLength) {
                jsonReady = BenchPages::epochMs();
                projectLength = text.size();
            }
        },
        Qt::DirectConnection);

    QElapsedTimer clock;
    clock.start();
    Times project;
    Times bare;
    qsizetype bareLength = 0;
    for (int round = 0; round < repeats; ++round) {
        StatusMap status = statusMap(round);

        jsonReady = 0;
        const double projectStart = BenchPages::epochMs();
        std::thread sdkThread([&status] { deviceStatusCallback(status); });
        sdkThread.join();
        const double projectPageTime = markTime(projectPage, round, projectOffset);
        if (projectPageTime < 0 || jsonReady.load() == 0) {
            std::fputs("the device page's handler did not run\n", stderr);
            return 1;
        }
        project.json.push_back(jsonReady.load() - projectStart);
        project.page.push_back(projectPageTime - projectStart);

        const double bareStart = BenchPages::epochMs();
        const QString text = handWrittenJson(status);
        const double bareJson = BenchPages::epochMs();
        bareView.page()->runJavaScript(QStringLiteral("emitDevStatus('%1')").arg(text));
        const double barePageTime = markTime(bareView.page(), round, bareOffset);
        if (barePageTime < 0) {
            std::fputs("the bare page's handler did not run\n", stderr);
            return 1;
        }
        bare.json.push_back(bareJson - bareStart);
        bare.page.push_back(barePageTime - bareStart);
        bareLength = text.size();
        WebSettle::settle(200);
    }

    using BenchReport::Figure;
    const auto line = [](const QString& name, const std::vector<double>& projectTimes,
                         const std::vector<double>& bareTimes, double target) {
        const BenchReport::Stats p = BenchReport::statsOf(projectTimes);
        const BenchReport::Stats b = BenchReport::statsOf(bareTimes);
        BenchReport::print(Figure{name + QStringLiteral(": median"), QStringLiteral("ms"), p.median, b.median,
                                  BenchReport::Better::Lower, target, 0});
        BenchReport::print(Figure{name + QStringLiteral(": max"), QStringLiteral("ms"), p.max, b.max,
                                  BenchReport::Better::Lower, 0, 0});
    };
    std::puts(BenchReport::header().toLocal8Bit().constData());
    line(QStringLiteral("devstatus 10000 ch: to JSON text"), project.json, bare.json, 0);
    line(QStringLiteral("devstatus 10000 ch: to page handler"), project.page, bare.page, 1.2);
    BenchReport::print(Figure{QStringLiteral("devstatus 10000 ch: JSON text length"), QStringLiteral("kchar"),
                              double(projectLength.load()) / 1000, double(bareLength) / 1000,
                              BenchReport::Better::Lower, 0, 0});
    std::fprintf(stderr, "measured in %.1f s\n", double(clock.elapsed()) / 1000.0);
    return 0;
}
