#include "KvTestMain.h"
#include "KvTypes.h"
#include "LibWebCommMgr.h"
#include "PageScript.h"
#include "ServiceFixture.h"
#include "homepage/HomePageUI.h"
#include "homepage/KvWebPage.h"
#include "webbridge/CWebPage.h"
#include "webbridge/VmsWebWidgets.h"
#include "webbridge/WebViewDataCenter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEnginePage>

#include <memory>

// A page of the local service that floods the bridge: a burst of asynchronous messages
// to the host, and messages of a megabyte. The client must stay responsive throughout.
namespace {

constexpr int kLoadMs = 20000;
constexpr int kScriptMs = 5000;
constexpr int kBurst = 10000;
constexpr int kTickMs = 10;
constexpr qint64 kLongestGapMs = 250 * KvTest::kSlowdown;
constexpr int kMegabyte = 1024 * 1024;

const QString kAdmin = QStringLiteral("admin");
const QString kAdminPassword = QStringLiteral("Admin@123");

using KvTest::waitUntil;

// Keeps the bridge's debug lines (a burst of 10,000 messages can make thousands) out of
// the test's output, which would drop everything after the first 2,000 lines. The lines
// are still made, as the client makes them.
QtMessageHandler g_previousHandler = nullptr;

void quietBridgeDebug(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg && context.category && qstrcmp(context.category, "kv.webbridge") == 0)
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// The script's value, or "<no answer>" when none came within kScriptMs.
QVariant run(QWebEnginePage* page, const QString& script)
{
    return KvTest::evaluateOrNoAnswer(page, script, kScriptMs);
}

// How long the calling thread has waited, runnable, for a processor since it started
// (Linux's run-queue time, in nanoseconds); 0 where the kernel does not tell.
qint64 runQueueWaitNs()
{
    QFile stats(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stats.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = stats.readAll().simplified().split(' ');
    return fields.size() >= 2 ? fields.at(1).toLongLong() : 0;
}

// The longest time the GUI thread went without running a 10 ms timer. A gap during which
// a page's synchronous call reached the host is counted apart: such a call blocks the
// GUI thread on purpose, for at most its time-out. The time the thread spent ready to run
// while other processes had the machine's processors is the machine's, not the client's:
// it is taken off each gap and shown apart, so that a busy test machine does not count
// as a frozen client.
class GapMeter : public QObject
{
public:
    GapMeter()
    {
        m_clock.start();
        m_last = m_clock.nsecsElapsed();
        m_lastWait = runQueueWaitNs();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kTickMs);
        connect(&m_timer, &QTimer::timeout, this, &GapMeter::tick);
        // Direct: runs inside the page's call, while a synchronous exchange is waiting.
        connect(
            WebViewDataCenter::instance(), &WebViewDataCenter::emitFuncWebNotify, this,
            [this](QString&, QString&) {
                if (WebViewDataCenter::instance()->waitingCount() > 0)
                    m_inSyncCall = true;
            },
            Qt::DirectConnection);
        m_timer.start();
    }
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 wait = runQueueWaitNs();
        const qint64 waitedMs = (wait - m_lastWait) / 1000000;
        const qint64 gap = (now - m_last) / 1000000 - waitedMs;
        qint64& longest = m_inSyncCall ? m_longestWithSyncCall : m_longest;
        if (gap > longest) {
            longest = gap;
            if (!m_inSyncCall)
                m_longestWaitedMs = waitedMs;
        }
        m_inSyncCall = false;
        m_last = now;
        m_lastWait = wait;
    }
    // Ends the measurement, before the test checks what arrived.
    void stop() { m_timer.stop(); }
    qint64 longestMs() const { return m_longest; }
    qint64 longestWithSyncCallMs() const { return m_longestWithSyncCall; }
    QString report() const
    {
        return QStringLiteral(
                   "longest gap %1 ms (and %2 ms waiting for a processor), with a synchronous call %3 ms")
            .arg(m_longest)
            .arg(m_longestWaitedMs)
            .arg(m_longestWithSyncCall);
    }

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_lastWait = 0;
    qint64 m_longest = 0;
    qint64 m_longestWaitedMs = 0;
    qint64 m_longestWithSyncCall = 0;
    bool m_inSyncCall = false;
};

// What reached the host from the pages, in order. Kept as they came (the texts are
// shared, not copied), so that watching costs the GUI thread nothing measurable.
class HostWatch : public QObject
{
public:
    HostWatch()
    {
        connect(WebViewDataCenter::instance(), &WebViewDataCenter::emitFuncWebNotify, this,
                [this](QString& msg, QString& sn) {
                    messages << msg;
                    serials << sn;
                });
    }
    QStringList messages;
    QStringList serials;
};

// The page's own call of a bridge method, as page code makes it: the result (as JSON text)
// lands in window[slot].
QString callFromPage(const QString& slot, const QString& call)
{
    return QStringLiteral(
               "window.%1 = undefined; window.CWebComm.%2, function (r) { window.%1 = JSON.stringify(r); });"
               " true")
        .arg(slot, call);
}

// A value stored by callFromPage.
QJsonValue resultValue(const QString& json)
{
    return QJsonDocument::fromJson((QStringLiteral("[") + json + QStringLiteral("]")).toUtf8())
        .array()
        .first();
}

// A text as a JavaScript string literal.
QString jsString(const QString& text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

// The megabyte a page sends: piece repeated, made in the page and in the test alike.
QString padScript(const QString& piece)
{
    return QStringLiteral("var pad = ''; var piece = %1; while (pad.length < %2) pad += piece;"
                          " pad = pad.substring(0, %2);")
        .arg(jsString(piece))
        .arg(kMegabyte);
}

QString expectedPad(const QString& piece)
{
    QString pad;
    pad.reserve(kMegabyte + piece.size());
    while (pad.size() < kMegabyte)
        pad += piece;
    pad.truncate(kMegabyte);
    return pad;
}

} // namespace

class tst_BridgeFlood : public QObject
{
    Q_OBJECT

private:
    ServiceFixture m_service;
    QString m_token;
    std::unique_ptr<HomePageUI> m_home;
    QWebEnginePage* m_page = nullptr;

    // A normal synchronous token request from the page is answered with the session token.
    void pageStillWorks();

private slots:
    void initTestCase();
    void cleanupTestCase();
    void burstOfMessages();
    void megabyteMessage_data();
    void megabyteMessage();
};

void tst_BridgeFlood::initTestCase()
{
    g_previousHandler = qInstallMessageHandler(&quietBridgeDebug);
    QVERIFY(m_service.isRunning());
    QVERIFY(m_service.createSuperUser(kAdmin, kAdminPassword));
    QString message;
    QCOMPARE(kvLibWebCommMgr()->userLogin(kAdmin, kAdminPassword, message), LibWebCommMgr::LOGIN_SUCCESS);
    m_token = kvLibWebCommMgr()->getUserToken();
    QVERIFY(!m_token.isEmpty());

    m_home = std::make_unique<HomePageUI>(nullptr);
    m_home->resize(1200, 800);
    m_home->show();
    QPushButton* entry = m_home->entryButton(QStringLiteral("eMapBtn"));
    QVERIFY(entry);
    entry->click();
    auto* page = qobject_cast<KvWebPage*>(m_home->findPage(KV::PAGE_EMAP));
    QVERIFY(page);
    m_page = page->webWidgets().webPage();
    if (page->webWidgets().isLoading()) {
        QSignalSpy loaded(m_page, &QWebEnginePage::loadFinished);
        QVERIFY(loaded.wait(kLoadMs));
    }
    QVERIFY(waitUntil(
        [&] {
            return run(m_page,
                       QStringLiteral("window.kvBridgeReady === true && window.kvCurrentView === '/eMap'"))
                .toBool();
        },
        kLoadMs));
    pageStillWorks();
}

void tst_BridgeFlood::cleanupTestCase()
{
    m_home.reset();
    qInstallMessageHandler(g_previousHandler);
}

void tst_BridgeFlood::pageStillWorks()
{
    run(m_page,
        callFromPage(QStringLiteral("__token"),
                     QStringLiteral("NotifyToHostSync(JSON.stringify({action: 'getUserToken'}), 300")));
    QString answer;
    QVERIFY(waitUntil(
        [&] { return !(answer = run(m_page, QStringLiteral("window.__token || ''")).toString()).isEmpty(); },
        kScriptMs));
    const QString text = resultValue(answer).toString();
    QCOMPARE(QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("token")).toString(),
             m_token);
    // No exchange is left behind in the relay.
    QCOMPARE(WebViewDataCenter::instance()->waitingCount(), std::size_t(0));
    QCOMPARE(WebViewDataCenter::instance()->answerCount(), std::size_t(0));
}

// 10,000 asynchronous token requests in one burst: each reaches the home page, which
// answers at once, and each answer comes back into the page.
void tst_BridgeFlood::burstOfMessages()
{
    // The page shell keeps only the latest answers; this test reads every one of them.
    run(m_page,
        QStringLiteral("kvReceived.hostResponse = []; kvReceivedKept.hostResponse = %1; true").arg(kBurst));
    HostWatch host;
    GapMeter meter;
    QElapsedTimer clock;
    clock.start();
    const QString burst =
        QStringLiteral("(function () { window.__flood = {returned: 0, other: 0};"
                       " for (var i = 0; i < %1; ++i) {"
                       "   var sn = 'flood-' + i;"
                       "   window.CWebComm.NotifyToHost(JSON.stringify({action: 'getUserToken', sn: sn}), sn,"
                       "     function (r) { if (r === 0) __flood.returned++; else __flood.other++; });"
                       " } return true; })()")
            .arg(kBurst);
    QVERIFY(run(m_page, burst).toBool());
    const QString progress =
        QStringLiteral("JSON.stringify([__flood.returned, __flood.other, kvReceived.hostResponse.length])");
    const QString done = QStringLiteral("[%1,0,%1]").arg(kBurst);
    QString state;
    QVERIFY2(waitUntil([&] { return (state = run(m_page, progress).toString()) == done; }, 30000),
             qPrintable(state));
    meter.stop();
    qInfo().noquote() << "burst of" << kBurst << "round trips in" << clock.elapsed() << "ms,"
                      << meter.report();
    QVERIFY2(meter.longestMs() < kLongestGapMs, qPrintable(meter.report()));

    // Every message reached the host once, in the order sent, and every answer the page.
    QCOMPARE(host.serials.size(), kBurst);
    for (int i = 0; i < kBurst; ++i)
        QCOMPARE(host.serials.at(i), QStringLiteral("flood-%1").arg(i));
    const QString answers = QStringLiteral(
        "(function () { var r = kvReceived.hostResponse; for (var i = 0; i < r.length; ++i)"
        " if (r[i].sn !== 'flood-' + i || JSON.parse(r[i].message).token !== %1) return i; return -1; })()");
    QCOMPARE(run(m_page, answers.arg(jsString(m_token))).toInt(), -1);
    pageStillWorks();
}

void tst_BridgeFlood::megabyteMessage_data()
{
    QTest::addColumn<QString>("call"); // the page's call; pad holds the megabyte
    QTest::addColumn<bool>("synchronous");
    QTest::addColumn<QString>("piece"); // what the megabyte is made of
    const QString async = QStringLiteral(
        "NotifyToHost(JSON.stringify({action: 'getUserToken', sn: 'big-1', pad: pad}), 'big-1'");
    const QString sync =
        QStringLiteral("NotifyToHostSync(JSON.stringify({action: 'getUserToken', pad: pad}), 300");
    // A picture as Base64, and text that needs escapes and multi-byte encodings all along.
    const QString base64 = QStringLiteral(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
    const QString text = QStringLiteral("x\"\\\u2028\u6444 ");
    QTest::newRow("NotifyToHost, Base64") << async << false << base64;
    QTest::newRow("NotifyToHost, text") << async << false << text;
    QTest::newRow("NotifyToHostSync, Base64") << sync << true << base64;
    QTest::newRow("NotifyToHostSync, text") << sync << true << text;
}

// A message of a megabyte reaches the home page whole and is answered.
void tst_BridgeFlood::megabyteMessage()
{
    QFETCH(QString, call);
    QFETCH(bool, synchronous);
    QFETCH(QString, piece);
    run(m_page, QStringLiteral("kvReceived.hostResponse = []; true"));
    HostWatch host;
    GapMeter meter;
    QVERIFY(run(m_page, padScript(piece) + callFromPage(QStringLiteral("__big"), call)).toBool());
    QString result;
    QVERIFY(waitUntil(
        [&] { return !(result = run(m_page, QStringLiteral("window.__big || ''")).toString()).isEmpty(); },
        10000));
    if (synchronous) {
        const QString answer = resultValue(result).toString();
        QCOMPARE(QJsonDocument::fromJson(answer.toUtf8()).object().value(QStringLiteral("token")).toString(),
                 m_token);
    } else {
        QCOMPARE(result, QStringLiteral("0"));
        // The answer of the home page comes back into the page.
        QVERIFY(waitUntil(
            [&] { return run(m_page, QStringLiteral("kvReceived.hostResponse.length")).toInt() == 1; },
            kScriptMs));
        QCOMPARE(run(m_page, QStringLiteral("kvReceived.hostResponse[0].sn")).toString(),
                 QStringLiteral("big-1"));
    }
    waitUntil([] { return false; }, 100); // a few ticks after the call
    meter.stop();
    qInfo().noquote() << QTest::currentDataTag() << meter.report();
    QVERIFY2(meter.longestMs() < kLongestGapMs, qPrintable(meter.report()));
    QCOMPARE(host.messages.size(), 1);
    QVERIFY(QJsonDocument::fromJson(host.messages.first().toUtf8())
                .object()
                .value(QStringLiteral("pad"))
                .toString() == expectedPad(piece));
    pageStillWorks();
}

KV_TEST_MAIN(tst_BridgeFlood)
#include "tst_bridgeflood.moc"
