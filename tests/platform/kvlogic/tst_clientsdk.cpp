/*
 * Drives the client's SDK link against a running local service, and against a silent WebSocket
 * peer where the service would answer too well. Control calls make the service push a frame, raise
 * an event or cut the link; the SDK's callbacks then run on its own thread and leave what they saw
 * in an Inbox, which the test polls from the GUI thread. The service, the token and one demo
 * channel are shared, while init() gives each test a fresh IPfClientSdk that is connected and
 * known to the service. cleanup() ends that link, starts the service again if a test stopped it,
 * and checks that no event record is left.
 */
#include "IPfClientSdk.h"
#include "JwEventHelper.h"
#include "KvLogic.h"
#include "KvTestMain.h"
#include "ServiceFixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketServer>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// The longest a polling check waits. Such a check goes on as soon as its condition holds, so the
// full five seconds are spent only when something fails.
constexpr int kWaitMs = 5000;

// Values seen by callbacks on the SDK thread, read by the test on the GUI thread.
template <typename T> class Inbox
{
public:
    // The value and its thread are stored under one lock, so index i means the same call in both
    // lists.
    void put(T value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items.push_back(std::move(value));
        m_threads.push_back(QThread::currentThread());
    }
    int size() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return int(m_items.size());
    }
    // Returns a copy, because a reference could dangle once the SDK thread adds an item and the
    // vector grows. An index that is out of range throws, so the tests wait for size() first.
    T at(int i) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_items.at(i);
    }
    QThread* threadOf(int i) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads.at(i);
    }

private:
    // Mutable so that the const readers can lock it.
    mutable std::mutex m_mutex;
    std::vector<T> m_items;
    std::vector<QThread*> m_threads;
};

// Counts the lines of the log, from any thread, that contain one of the given texts.
class LogLines
{
public:
    // Qt's message handler is a plain function without a user value, so the state is static and
    // only one LogLines may live at a time. A second one would save this class's own handler as
    // the previous one and pass lines to itself without end. The texts and counters are in place
    // before the handler is installed.
    explicit LogLines(const QStringList& texts)
    {
        s_texts = texts;
        s_counts.assign(size_t(texts.size()), 0);
        s_previous = qInstallMessageHandler(&LogLines::handler);
    }
    ~LogLines() { qInstallMessageHandler(s_previous); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;
    // The argument is the position of the text in the list given to the constructor.
    int count(int text) const
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        return s_counts.at(size_t(text));
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        {
            // The lock covers the counting and is released before the line is passed on, so slow
            // output does not hold up count(). A line that contains two of the texts counts for
            // both.
            std::lock_guard<std::mutex> lock(s_mutex);
            for (int i = 0; i < s_texts.size(); ++i) {
                if (message.contains(s_texts.at(i)))
                    ++s_counts[size_t(i)];
            }
        }
        s_previous(type, context, message);
    }
    static inline std::mutex s_mutex;
    static inline QStringList s_texts;
    static inline std::vector<int> s_counts;
    static inline QtMessageHandler s_previous = nullptr;
};

// A WebSocket peer of our own on a fixed port that can stop and listen again. It greets
// every link as the service does, then with a key/value frame that counts the links, and
// never answers a request: it shows both reconnection and the time-out of an unanswered
// request.
class TestPeer
{
public:
    TestPeer()
    {
        // The anchor's thread decides where the lambdas of listen() and close() run. If it still
        // lived in the calling thread, the blocking calls would wait for themselves.
        m_anchor.moveToThread(&m_thread);
        m_thread.start();
        listen();
    }
    ~TestPeer()
    {
        // Comes before quit(), because the blocking call in close() needs the thread's event loop
        // to run its lambda. It also destroys the server in the thread it lives in.
        close();
        m_thread.quit();
        m_thread.wait(kWaitMs);
    }
    TestPeer(const TestPeer&) = delete;
    TestPeer& operator=(const TestPeer&) = delete;

    bool listen()
    {
        bool ok = false;
        // Blocks until the lambda is done, so the reference to the local ok stays valid and m_port
        // is set before the caller can ask for it.
        QMetaObject::invokeMethod(
            &m_anchor, [this, &ok] { ok = listenHere(); }, Qt::BlockingQueuedConnection);
        return ok;
    }
    // Stops listening and closes every link.
    void close()
    {
        QMetaObject::invokeMethod(
            &m_anchor,
            [this] {
                // The accepted sockets are children of the server and go with it. Deleting a null
                // pointer does nothing, so the destructor may call close() after a test has done
                // so.
                delete m_server;
                m_server = nullptr;
            },
            Qt::BlockingQueuedConnection);
    }
    quint16 port() const { return m_port; }

private:
    // Runs in m_thread, called through listen(), so the server and its sockets belong to that
    // thread.
    bool listenHere()
    {
        m_server = new QWebSocketServer(QStringLiteral("peer"), QWebSocketServer::NonSecureMode, &m_anchor);
        QObject::connect(m_server, &QWebSocketServer::newConnection, m_server, [this] {
            // Takes every link that is waiting, since nextPendingConnection() returns null once
            // there are none left.
            while (QWebSocket* socket = m_server->nextPendingConnection()) {
                socket->setParent(m_server);
                socket->sendTextMessage(QStringLiteral(R"({"type":"welcome"})"));
                // The count belongs to the peer and not to the server, so it goes on after close()
                // and listen(): the first link is told 1 and the link after a new start 2.
                socket->sendTextMessage(
                    QStringLiteral(R"({"type":"dataCache","key":"links","value":"%1"})").arg(++m_links));
            }
        });
        // The first time m_port is 0 and the system picks a free port. That port is kept, so a
        // later listen() comes back where the client is still trying.
        const bool ok = m_server->listen(QHostAddress::LocalHost, m_port);
        m_port = m_server->serverPort();
        return ok;
    }

    QThread m_thread;
    QObject m_anchor; // lives in m_thread; owns the server
    QWebSocketServer* m_server = nullptr;
    quint16 m_port = 0;
    int m_links = 0;
};

} // namespace

// Qt Test runs the private slots as tests, in the order of their declaration. The helpers stand in
// a plain private section so that they are not taken for tests.
class tst_ClientSdk : public QObject
{
    Q_OBJECT
private:
    ServiceFixture m_service;
    // Taken once in initTestCase() and used for each start of the link, also after the service was
    // stopped and started in between.
    std::string m_token;
    QString m_deviceGuid;
    QString m_channelGuid;
    int m_channelNo = 0;
    // Declared after the service and therefore destroyed before it.
    std::unique_ptr<IPfClientSdk> m_sdk;

    // The service registers a link a moment after the handshake: wait until it counts it.
    bool serviceSeesLink()
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kWaitMs) {
            // The answer tells how many links the service counts. Asking also pushes a test.ready
            // frame to them, which may still be under way when a test sets its callback, so tests
            // that count frames have to look at the key.
            const QJsonObject answer = m_service.control(
                QStringLiteral("/control/notify"), {{QStringLiteral("key"), QStringLiteral("test.ready")},
                                                    {QStringLiteral("value"), QStringLiteral("")}});
            if (answer.value(QStringLiteral("links")).toInt() >= 1)
                return true;
            // Waits with the event loop running, unlike a plain sleep.
            QTest::qWait(50);
        }
        return false;
    }

    bool relogin()
    {
        m_token = m_service.login(QStringLiteral("admin"), QStringLiteral("Admin@123")).toStdString();
        return !m_token.empty();
    }

    bool notify(const QString& key, const QString& value)
    {
        // The default of -1 keeps an answer without a code from passing as success.
        return m_service
                   .control(QStringLiteral("/control/notify"),
                            {{QStringLiteral("key"), key}, {QStringLiteral("value"), value}})
                   .value(QStringLiteral("code"))
                   .toInt(-1) == 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.isRunning());
        QVERIFY(m_service.createSuperUser());
        QVERIFY(relogin());
        const QJsonObject tree =
            m_service.get(QStringLiteral("/api/devices"), QString::fromStdString(m_token));
        // An index beyond the end of a QJsonArray gives an undefined value and not a crash, so a
        // service without devices ends in empty guids and is reported by the check below.
        const QJsonObject device = tree.value(QStringLiteral("groups"))
                                       .toArray()
                                       .at(0)
                                       .toObject()
                                       .value(QStringLiteral("devices"))
                                       .toArray()
                                       .at(0)
                                       .toObject();
        const QJsonObject channel = device.value(QStringLiteral("channels")).toArray().at(0).toObject();
        m_deviceGuid = device.value(QStringLiteral("guid")).toString();
        m_channelGuid = channel.value(QStringLiteral("guid")).toString();
        m_channelNo = channel.value(QStringLiteral("channelNo")).toInt();
        QVERIFY2(!m_deviceGuid.isEmpty() && !m_channelGuid.isEmpty(), "the service has no demo devices");
    }

    // isConnected() is the client's view and serviceSeesLink() the service's. Both are needed,
    // since a frame pushed before the service has registered the link would not reach it.
    void init()
    {
        m_sdk = std::make_unique<IPfClientSdk>();
        m_sdk->start(m_service.port(), m_token);
        QTRY_VERIFY_WITH_TIMEOUT(m_sdk->isConnected(), kWaitMs);
        QVERIFY(serviceSeesLink());
    }

    void cleanup()
    {
        m_sdk.reset(); // stops the link
        // requestSyncTimesOutWhenServiceStopped() leaves the service down; the next init() needs
        // it running.
        QVERIFY(m_service.isRunning() || m_service.start());
        // Checked after the SDK object is gone, so a record it failed to hand back shows here.
        QCOMPARE(JwEventHelper::liveRecordCount(), 0);
    }

    void processWideObjectExists()
    {
        QVERIFY(KvLogic::m_ClientSdk != nullptr);
        QCOMPARE(KvLogic::m_ClientSdk, KvLogic::clientSdk());
        // The tests in this class use links of their own and do not log in through the client, so
        // the process-wide link stays down.
        QVERIFY(!KvLogic::m_ClientSdk->isConnected());
    }

    void dataCacheArrivesOnSdkThread_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("json value") << QStringLiteral("vms.notify.device.2")
                                    << QStringLiteral(R"({"guid":"X"})");
        QTest::newRow("utf-8 value") << QStringLiteral("vms.notify.channel.1")
                                     << QStringLiteral(R"({"displayName":"Tor \u00f6st"})");
        // An empty value is still a notification: it has to arrive as an empty string and must not
        // be dropped.
        QTest::newRow("empty value") << QStringLiteral("vms.notify.system") << QStringLiteral("");
    }
    void dataCacheArrivesOnSdkThread()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        Inbox<std::pair<std::string, std::string>> inbox;
        // Frames left over from serviceSeesLink() are skipped, otherwise the inbox could hold two
        // items and the wait for exactly one would fail.
        m_sdk->notifyInterface()->setDataCacheCallback([&inbox](const std::string& k, const std::string& v) {
            if (k != "test.ready")
                inbox.put({k, v});
        });
        QVERIFY(notify(key, value));
        QTRY_COMPARE_WITH_TIMEOUT(inbox.size(), 1, kWaitMs);
        QCOMPARE(QString::fromStdString(inbox.at(0).first), key);
        QCOMPARE(QString::fromUtf8(inbox.at(0).second.c_str()), value);
        QVERIFY(inbox.threadOf(0) != QThread::currentThread());
        // The callback refers to the local inbox, so it is removed before the inbox goes out of
        // scope.
        m_sdk->notifyInterface()->setDataCacheCallback({});
    }

    void devStatusArrivesOnSdkThread()
    {
        Inbox<PfDevStatusMap> inbox;
        // put() takes its argument by value, so the inbox keeps a copy and does not depend on the
        // map the SDK lends to the callback.
        m_sdk->requestInterface()->setDevStatusCallback([&inbox](PfDevStatusMap& map) { inbox.put(map); });
        QCOMPARE(
            m_service
                .control(QStringLiteral("/control/devstatus"), {{QStringLiteral("deviceGuid"), m_deviceGuid},
                                                                {QStringLiteral("channelNo"), m_channelNo},
                                                                {QStringLiteral("status"), 0}})
                .value(QStringLiteral("code"))
                .toInt(-1),
            0);
        QTRY_COMPARE_WITH_TIMEOUT(inbox.size(), 1, kWaitMs);
        const PfDevStatusMap map = inbox.at(0);
        const std::string dev = m_deviceGuid.toStdString();
        // The keys are checked first because at() throws when one is missing.
        QVERIFY(map.count(dev));
        QVERIFY(map.at(dev).count(m_channelNo));
        QCOMPARE(map.at(dev).at(m_channelNo), 0);
        QVERIFY(inbox.threadOf(0) != QThread::currentThread());

        // The same status can be asked for, and the answer fills the caller's map.
        PfDevStatusMap asked;
        // The list of devices is empty, yet the answer has to include this device, so an empty
        // list does not mean no devices. PF_OK is cast because QCOMPARE wants both sides to have
        // the same type.
        QCOMPARE(m_sdk->requestInterface()->getDeviceStatus({}, asked), int(PF_OK));
        QVERIFY(asked.count(dev));
        QCOMPARE(asked.at(dev).at(m_channelNo), 0);
    }

    void channelNameArrivesWithUserValue()
    {
        struct Seen
        {
            std::string id;
            int no;
            std::string name;
            void* user;
        };
        Inbox<Seen> inbox;
        // Only the address matters: it is handed over as the user value and has to come back
        // unchanged.
        int marker = 0;
        m_sdk->requestInterface()->setChannelNameCallback(
            [&inbox](const std::string& id, int no, const std::string& name, void* user) {
                inbox.put({id, no, name, user});
            },
            &marker);
        // The name reaches the callback as UTF-8, so these six characters arrive as seven bytes
        // and are decoded again before the comparison.
        const QString newName = QStringLiteral("Gate \u00e4");
        QCOMPARE(
            m_service
                .control(QStringLiteral("/control/channelname"),
                         {{QStringLiteral("channelId"), m_channelGuid}, {QStringLiteral("name"), newName}})
                .value(QStringLiteral("code"))
                .toInt(-1),
            0);
        QTRY_COMPARE_WITH_TIMEOUT(inbox.size(), 1, kWaitMs);
        const Seen seen = inbox.at(0);
        QCOMPARE(QString::fromStdString(seen.id), m_channelGuid);
        // The control call named the channel by its guid alone, so the number in the callback was
        // looked up on the way.
        QCOMPARE(seen.no, m_channelNo);
        QCOMPARE(QString::fromUtf8(seen.name.c_str()), newName);
        QCOMPARE(seen.user, static_cast<void*>(&marker));
        QVERIFY(inbox.threadOf(0) != QThread::currentThread());
    }

    void asyncRequestAnsweredThroughResponseCallback()
    {
        Inbox<PF_COMMAND> inbox;
        // Copies the record inside the callback, so the checks do not depend on how long the
        // pointer stays valid.
        m_sdk->requestInterface()->setResponseCallback([&inbox](__tagPfCommand* r) { inbox.put(*r); });
        QCOMPARE(m_sdk->requestInterface()->request(3, "ping-1", "sn-1", "dev-1"), int(PF_OK));
        // PF_OK means that the request was sent, not that the command worked. The unknown command
        // is accepted here too, and its failure comes later as ack 1 in the answer.
        QCOMPARE(m_sdk->requestInterface()->request(42, "{}", "sn-2", ""), int(PF_OK));
        QTRY_COMPARE_WITH_TIMEOUT(inbox.size(), 2, kWaitMs);
        // The serial number ties an answer to its request. The comparisons by index also require
        // the answers to come in the order of the requests.
        const PF_COMMAND first = inbox.at(0);
        QCOMPARE(first.sn, std::string("sn-1"));
        QCOMPARE(first.cmd, 3);
        QCOMPARE(first.ack, 0);
        QCOMPARE(first.msg, std::string("ping-1"));
        QCOMPARE(first.devId, std::string("dev-1"));
        const PF_COMMAND second = inbox.at(1);
        QCOMPARE(second.sn, std::string("sn-2"));
        QCOMPARE(second.ack, 1);
        QVERIFY(second.msg.find("unknown command") != std::string::npos);
        QVERIFY(inbox.threadOf(0) != QThread::currentThread());
    }

    void requestSyncAnswers_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("contains");
        QTest::newRow("ping echo") << 3 << QStringLiteral("hello \u00e9") << 0
                                   << QStringLiteral("hello \u00e9");
        // DEVICE is a marker that requestSyncAnswers() replaces with the guid found in
        // initTestCase().
        QTest::newRow("device list") << 1 << QStringLiteral("") << 0 << QStringLiteral("DEVICE");
        QTest::newRow("unknown command")
            << 77 << QStringLiteral("x") << 1 << QStringLiteral("unknown command");
    }
    void requestSyncAnswers()
    {
        QFETCH(int, cmd);
        QFETCH(QString, msg);
        QFETCH(QString, contains);
        // Filled beforehand, so that a call that leaves its output untouched is noticed.
        std::string out = "stale";
        const int result = m_sdk->requestInterface()->requestSync(cmd, msg.toStdString(), "", 3000, out);
        // QTEST compares with the column result of the current row, which is why that column is
        // not fetched above.
        QTEST(result, "result");
        const QString answer = QString::fromUtf8(out.c_str());
        QVERIFY2(answer.contains(contains == QStringLiteral("DEVICE") ? m_deviceGuid : contains),
                 qPrintable(answer));
    }

    void requestSyncTimesOutAgainstSilentPeer()
    {
        TestPeer peer;
        // A link of its own to the silent peer; m_sdk stays connected to the service meanwhile.
        IPfClientSdk sdk;
        sdk.start(peer.port(), "any");
        QTRY_VERIFY_WITH_TIMEOUT(sdk.isConnected(), kWaitMs);
        std::string out = "stale";
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(sdk.requestInterface()->requestSync(3, "x", "", 300, out), int(PF_ERR_TIMEOUT));
        // Read at once, so that the checks that follow do not add to the time.
        const qint64 elapsed = timer.elapsed();
        QVERIFY(out.empty());
        // The limit was 300 ms. The lower bound allows 10 ms for coarse timers and shows that the
        // call really waited; the upper one leaves room for a slow machine.
        QVERIFY2(elapsed >= 290 && elapsed < 1500, qPrintable(QString::number(elapsed)));
        sdk.stop();
    }

    void requestSyncTimesOutWhenServiceStopped()
    {
        m_service.stop();
        // Waits until the client has noticed the loss, so the calls below meet a link that is
        // known to be down.
        QTRY_VERIFY_WITH_TIMEOUT(!m_sdk->isConnected(), kWaitMs);
        std::string out = "stale";
        QElapsedTimer timer;
        timer.start();
        // Any error code will do here, but the output has to be emptied and the call must come
        // back near its limit of 300 ms.
        QVERIFY(m_sdk->requestInterface()->requestSync(3, "x", "", 300, out) != 0);
        QVERIFY(out.empty());
        QVERIFY(timer.elapsed() < 1500);
        QVERIFY(m_sdk->requestInterface()->request(3, "x", "sn", "") != 0); // not reported as sent
    }

    void reconnectsWhenThePeerListensAgain()
    {
        TestPeer peer;
        IPfClientSdk sdk;
        Inbox<std::string> links;
        sdk.notifyInterface()->setDataCacheCallback([&links](const std::string& k, const std::string& v) {
            if (k == "links")
                links.put(v);
        });
        sdk.start(peer.port(), "any");
        // The peer sends its count after the welcome, so this item shows that the first link is up
        // and delivers frames.
        QTRY_COMPARE_WITH_TIMEOUT(links.size(), 1, kWaitMs);
        QVERIFY(sdk.isConnected());
        peer.close();
        QTRY_VERIFY_WITH_TIMEOUT(!sdk.isConnected(), kWaitMs);
        QTest::qWait(300); // a retry or two finds nobody
        QVERIFY(peer.listen());
        // Waiting for the second count, and not just for isConnected(), proves that a new link was
        // made: its value has to be 2.
        QTRY_COMPARE_WITH_TIMEOUT(links.size(), 2, kWaitMs);
        QCOMPARE(links.at(1), std::string("2"));
        QVERIFY(sdk.isConnected());
        sdk.stop();
    }

    // Sessions outlive a restart of the service, so the same link comes back by itself.
    void reconnectsAfterServiceRestart()
    {
        Inbox<std::string> inbox;
        m_sdk->notifyInterface()->setDataCacheCallback([&inbox](const std::string& k, const std::string&) {
            if (k == "after.restart")
                inbox.put(k);
        });
        QVERIFY(m_service.restart());
        QTRY_VERIFY_WITH_TIMEOUT(m_sdk->isConnected(), kWaitMs);
        // The service's own count shows that the link is known to the restarted service, so the
        // notification below has somewhere to go.
        QVERIFY(serviceSeesLink());
        QVERIFY(notify(QStringLiteral("after.restart"), QStringLiteral("1")));
        QTRY_COMPARE_WITH_TIMEOUT(inbox.size(), 1, kWaitMs);
        std::string out;
        // A request answered after the restart shows that the new link works in both directions,
        // not just for pushed frames.
        QCOMPARE(m_sdk->requestInterface()->requestSync(3, "again", "", 3000, out), 0);
        QCOMPARE(out, std::string("again"));
    }

    void reconnectsAfterLinkIsCut()
    {
        // The answer gives the number of links that were cut. It has to be 1, the link of m_sdk
        // and no other.
        QCOMPARE(
            m_service.control(QStringLiteral("/control/drop-sdk")).value(QStringLiteral("links")).toInt(), 1);
        // The link has to be seen down before it is awaited again, or the second wait could be
        // satisfied by the old link.
        QTRY_VERIFY_WITH_TIMEOUT(!m_sdk->isConnected(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_sdk->isConnected(), kWaitMs);
        QVERIFY(serviceSeesLink());
        std::string out;
        QCOMPARE(m_sdk->requestInterface()->requestSync(3, "back", "", 3000, out), 0);
        QCOMPARE(out, std::string("back"));
    }

    // An alarm raised while the link is down reaches the client once the link is back, and
    // one heard before the cut is not heard again.
    void alarmsRaisedDuringCutArriveAfter()
    {
        Inbox<int> alarms;
        m_sdk->notifyInterface()->setDataCacheCallback([&alarms](const std::string& k, const std::string& v) {
            if (k == "vms.notify.alarm")
                alarms.put(QJsonDocument::fromJson(QByteArray::fromStdString(v))
                               .object()
                               .value(QStringLiteral("id"))
                               .toInt());
        });
        // Returns the id of the new event, or 0 when the answer has none, which the checks on the
        // id below catch.
        const auto raise = [this] {
            return m_service
                .control(QStringLiteral("/control/event"), {{QStringLiteral("channelGuid"), m_channelGuid}})
                .value(QStringLiteral("event"))
                .toObject()
                .value(QStringLiteral("id"))
                .toInt();
        };
        const int before = raise();
        QVERIFY(before > 0);
        QTRY_COMPARE_WITH_TIMEOUT(alarms.size(), 1, kWaitMs);
        QList<int> expected{before};
        // The service stops, comes back and raises an alarm before the client's link is
        // back (its next try is up to two seconds away); the try is made again in the rare
        // case the link was already back when the alarm was raised.
        bool raisedWhileDown = false;
        for (int attempt = 0; attempt < 3 && !raisedWhileDown; ++attempt) {
            m_service.stop();
            QTRY_VERIFY_WITH_TIMEOUT(!m_sdk->isConnected(), kWaitMs);
            QTest::qWait(2000); // the link's tries reach their longest pace, 2 s apart
            QVERIFY(m_service.start());
            const int during = raise();
            // Ids have to go on rising across the restart, so a new alarm can be told from one
            // already heard.
            QVERIFY(during > expected.last());
            expected << during;
            // Asked after the alarm was raised: if the service counts no link now, the client had
            // not come back in time to get the alarm live. Any other count means another attempt.
            raisedWhileDown = m_service
                                  .control(QStringLiteral("/control/notify"),
                                           {{QStringLiteral("key"), QStringLiteral("test.links")},
                                            {QStringLiteral("value"), QStringLiteral("")}})
                                  .value(QStringLiteral("links"))
                                  .toInt() == 0;
            // Twice the usual time, as the next try of the link may be two seconds away before the
            // alarm can follow.
            QTRY_COMPARE_WITH_TIMEOUT(alarms.size(), int(expected.size()), 2 * kWaitMs);
        }
        QVERIFY(raisedWhileDown);
        QVERIFY(m_sdk->isConnected());
        QList<int> heard;
        for (int i = 0; i < alarms.size(); ++i)
            heard << alarms.at(i);
        // Compares the whole list, which covers loss, repetition and order at once. With ids 5 and
        // then 6, hearing 5, 5, 6 would fail just as hearing 5 alone would.
        QCOMPARE(heard, expected);
        m_sdk->notifyInterface()->setDataCacheCallback({});
    }

    // While the SDK thread is busy in callbacks, a blocking call from the GUI thread still
    // gets its answer; a blocking call from inside a callback is refused at once instead of
    // waiting for itself.
    void blockingCallsDoNotDeadlock()
    {
        // Both values are written on the SDK thread and read here, hence the atomics.
        std::atomic<int> inCallback{0};
        std::atomic<int> fromCallback{1};
        IPfRequest* req = m_sdk->requestInterface();
        m_sdk->notifyInterface()->setDataCacheCallback([&](const std::string& k, const std::string&) {
            if (k != "busy")
                return;
            std::string out;
            // Made on the thread that would have to deliver the answer, so waiting for it could
            // not end before the time-out.
            fromCallback = req->requestSync(3, "inner", "", 2000, out);
            // Keeps the SDK thread busy: five callbacks take at least 150 ms together, well within
            // the 3000 ms of the outer request.
            QThread::msleep(30);
            ++inCallback;
        });
        // Each of the five callbacks' blocking calls is refused, and says so.
        for (int i = 0; i < 5; ++i)
            QTest::ignoreMessage(QtWarningMsg, "blocking SDK call from an SDK callback refused");
        // The frames are sent before the outer request, so that request has to get its answer
        // while the callbacks are being worked through.
        for (int i = 0; i < 5; ++i)
            QVERIFY(notify(QStringLiteral("busy"), QString::number(i)));
        std::string out;
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(req->requestSync(3, "outer", "", 3000, out), 0);
        QCOMPARE(out, std::string("outer"));
        QVERIFY(timer.elapsed() < 3000);
        // The outer answer may come before all callbacks have finished, so they are awaited before
        // their result is read.
        QTRY_COMPARE_WITH_TIMEOUT(inCallback.load(), 5, kWaitMs);
        QCoreApplication::processEvents(); // the callbacks' lines reach the test log
        QCOMPARE(fromCallback.load(), int(PF_ERR_WRONG_THREAD));
        m_sdk->notifyInterface()->setDataCacheCallback({});
    }

    void sessionIdOfDevice()
    {
        std::string first;
        std::string second;
        QCOMPARE(m_sdk->requestInterface()->getDevSessionId(m_deviceGuid.toStdString(), first), 0);
        QVERIFY(!first.empty());
        // A second request for the same device must give the same id and not open another session.
        QCOMPARE(m_sdk->requestInterface()->getDevSessionId(m_deviceGuid.toStdString(), second), 0);
        QCOMPARE(second, first);
        std::string unknown = "stale";
        // For an unknown device the call fails and also clears the output, so an old id cannot be
        // mistaken for an answer.
        QVERIFY(m_sdk->requestInterface()->getDevSessionId("no-such-device", unknown) != 0);
        QVERIFY(unknown.empty());
    }

    // Every event record reaches the receiver once and is handed back once, on the GUI
    // thread, as the main window does it.
    void eventsHandedBackExactlyOnce()
    {
        JwEventHelper marshal;
        std::vector<JW_EVENT_INFO> received;
        connect(&marshal, &JwEventHelper::eventInfoReceived, this,
                [&received](JW_EVENT_INFO* info, int, int) {
                    // The record is copied before it is handed back, because the pointer must not
                    // be used after that.
                    received.push_back(*info);
                    QVERIFY(JwEventHelper::releaseEventInfo(info));
                });
        // Set on the SDK thread and compared on the GUI thread at the end.
        std::atomic<QThread*> callbackThread{nullptr};
        m_sdk->setEventCallback(
            [&callbackThread](JW_EVENT_INFO* info, int eventNum, int channelIndex, void* user) {
                callbackThread = QThread::currentThread();
                // The user value is the marshal passed to setEventCallback() below, so the cast
                // has to match its type. From here on the receiver on the GUI thread is the one
                // who releases the record.
                static_cast<JwEventHelper*>(user)->sendEventInfoToMainThread(info, eventNum, channelIndex);
                return 0;
            },
            &marshal);
        for (int type : {4, 5, 6}) {
            QCOMPARE(m_service
                         .control(QStringLiteral("/control/event"),
                                  {{QStringLiteral("channelGuid"), m_channelGuid},
                                   {QStringLiteral("eventType"), type},
                                   {QStringLiteral("description"), QStringLiteral("Motion")}})
                         .value(QStringLiteral("code"))
                         .toInt(-1),
                     0);
        }
        // The list needs no lock: the slot that fills it runs on this thread, from the event loop
        // that the wait keeps going.
        QTRY_COMPARE_WITH_TIMEOUT(int(received.size()), 3, kWaitMs);
        QCOMPARE(received.at(0).eventType, 4);
        QCOMPARE(received.at(2).eventType, 6);
        QCOMPARE(QString::fromStdString(received.at(0).deviceGuid), m_deviceGuid);
        QCOMPARE(QString::fromStdString(received.at(0).channelGuid), m_channelGuid);
        QCOMPARE(received.at(0).channelNo, m_channelNo);
        QCOMPARE(received.at(0).description, std::string("Motion"));
        QVERIFY(received.at(0).time > 0);
        QVERIFY(callbackThread.load() != QThread::currentThread());
        QCOMPARE(JwEventHelper::liveRecordCount(), 0);

        // Without a receiver the SDK hands the record back itself. Frames are handled in
        // order, so once a later answer is in, the event has been dealt with.
        m_sdk->setEventCallback({}, nullptr);
        QCOMPARE(
            m_service
                .control(QStringLiteral("/control/event"), {{QStringLiteral("channelGuid"), m_channelGuid}})
                .value(QStringLiteral("code"))
                .toInt(-1),
            0);
        std::string out;
        // Serves as a barrier: its answer is queued behind the event, so the count of live records
        // is final when it returns.
        QCOMPARE(m_sdk->requestInterface()->requestSync(3, "after", "", 3000, out), 0);
        QCOMPARE(JwEventHelper::liveRecordCount(), 0);
    }

    void stopEndsTheLink()
    {
        Inbox<std::string> inbox;
        // Takes every key without a filter, since the test later relies on which frame came first.
        m_sdk->notifyInterface()->setDataCacheCallback(
            [&inbox](const std::string& k, const std::string&) { inbox.put(k); });
        m_sdk->stop();
        QVERIFY(!m_sdk->isConnected());
        // The service notices the end of a link a little later, so it is asked until it counts
        // none. With -1 as the default a failed call is not taken for zero links. Each of these
        // calls also sends an after.stop frame that the stopped client must not receive.
        QTRY_COMPARE_WITH_TIMEOUT(m_service
                                      .control(QStringLiteral("/control/notify"),
                                               {{QStringLiteral("key"), QStringLiteral("after.stop")},
                                                {QStringLiteral("value"), QStringLiteral("")}})
                                      .value(QStringLiteral("links"))
                                      .toInt(-1),
                                  0, kWaitMs);
        std::string out = "stale";
        QElapsedTimer timer;
        timer.start();
        // The error has to be the one for a missing link and not the time-out, and it has to come
        // long before the limit of 2000 ms.
        QCOMPARE(m_sdk->requestInterface()->requestSync(3, "x", "", 2000, out), int(PF_ERR_NOT_CONNECTED));
        QVERIFY(timer.elapsed() < 500); // a stopped link is not waited for
        QVERIFY(out.empty());
        m_sdk->stop(); // twice is harmless

        // and it can be started again: a notification sent then arrives, and it is the first
        // one the callback sees, so nothing came while the link was stopped.
        m_sdk->start(m_service.port(), m_token);
        QTRY_VERIFY_WITH_TIMEOUT(m_sdk->isConnected(), kWaitMs);
        // serviceSeesLink() would push test.ready frames, and the first item in the inbox would
        // then no longer be after.start.
        QVERIFY(notify(QStringLiteral("after.start"), QString()));
        QTRY_VERIFY_WITH_TIMEOUT(inbox.size() > 0, kWaitMs);
        QCOMPARE(inbox.at(0), std::string("after.start"));
    }

    // A client that quits with its link open ends promptly: the process-wide link is
    // stopped while the application object is destroyed, not left to time out at exit.
    void processWideLinkEndsWithTheApplication()
    {
        QProcess probe;
        QElapsedTimer timer;
        timer.start();
        // The probe is expected next to the test program. It logs in with these arguments, waits
        // for the link and returns from main with the link still open.
        probe.start(
            QCoreApplication::applicationDirPath() + QStringLiteral("/kvsdk_probe"),
            {QString::number(m_service.port()), QStringLiteral("admin"), QStringLiteral("Admin@123")});
        // Allows far more than the limit checked below, so a slow exit is reported with its time
        // and not just as a process that did not finish.
        QVERIFY(probe.waitForFinished(15000));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0); // the link was up when main returned
        // Covers the whole run of the probe, with its start and login as well as its exit.
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
        // The probe's error output is searched too, because a worker thread that was abandoned
        // would not show in the exit code.
        QVERIFY2(!probe.readAllStandardError().contains("left behind"), "the worker was not joined");
    }

    void refusedTokenKeepsRetryingWithoutConnecting()
    {
        // The link's own lines: each refusal, and the link coming up.
        enum
        {
            // The names are positions in the list of texts given to LogLines below, so both have
            // to keep the same order.
            Refused,
            Up
        };
        // Made before the link starts, so no early line is missed, and destroyed after the link,
        // since locals go in reverse order.
        const LogLines lines({QStringLiteral("link refused by the service"), QStringLiteral("link up")});
        IPfClientSdk sdk;
        sdk.start(m_service.port(), "not-a-token");
        // Three refusals show that the link keeps trying: one would only show that the token was
        // turned down.
        QTRY_VERIFY_WITH_TIMEOUT(lines.count(Refused) >= 3, kWaitMs);
        QVERIFY(!sdk.isConnected());
        QCOMPARE(lines.count(Up), 0);
        std::string out;
        // With no link ever up, a blocking request has to fail within its own limit and leave
        // nothing in the output.
        QVERIFY(sdk.requestInterface()->requestSync(3, "x", "", 300, out) != 0);
        QVERIFY(out.empty());
        sdk.stop();
    }
};

KV_TEST_MAIN(tst_ClientSdk)
#include "tst_clientsdk.moc"
