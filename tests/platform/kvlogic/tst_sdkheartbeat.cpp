#include "IPfClientSdk.h"
#include "JsonReply.h"
#include "KvTestMain.h"
#include "SdkLinkState.h"
#include "platform/kvlogic/SdkLink.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketServer>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <csignal>
#include <sys/types.h>

namespace {

constexpr int kWaitMs = 10000;
// The longest a silent service can go unnoticed: the silence limit, reached at the latest
// one heartbeat after it passed.
constexpr int kNoticeMs = SdkLink::kSilenceLimitMs + SdkLink::kHeartbeatMs;
// From a service that answers again to the link that is up: a connection attempt waiting
// for its greeting, or the next one after the longest backoff.
constexpr int kRecoverMs = SdkLink::kSilenceLimitMs + SdkLink::kLastBackoffMs + 2000;

// A peer of the SDK that answers the heartbeat, or falls silent as a hung service does: it
// keeps its sockets open, greets no new link and answers no ping until it answers again.
class HeartbeatPeer
{
public:
    HeartbeatPeer()
    {
        m_anchor.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_anchor, [this] { listenHere(); }, Qt::BlockingQueuedConnection);
    }
    ~HeartbeatPeer()
    {
        QMetaObject::invokeMethod(
            &m_anchor, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait(kWaitMs);
    }
    HeartbeatPeer(const HeartbeatPeer&) = delete;
    HeartbeatPeer& operator=(const HeartbeatPeer&) = delete;

    quint16 port() const { return m_port; }
    int pings() const { return m_pings.load(); }
    int connections() const { return m_connections.load(); }

    void setAnswering(bool answering)
    {
        QMetaObject::invokeMethod(
            &m_anchor,
            [this, answering] {
                m_answering = answering;
                if (!answering)
                    return;
                for (QWebSocket* socket : std::exchange(m_ungreeted, {}))
                    greet(socket);
            },
            Qt::BlockingQueuedConnection);
    }

private:
    void listenHere()
    {
        m_server = new QWebSocketServer(QStringLiteral("peer"), QWebSocketServer::NonSecureMode, &m_anchor);
        QObject::connect(m_server, &QWebSocketServer::newConnection, m_server, [this] {
            while (QWebSocket* socket = m_server->nextPendingConnection()) {
                ++m_connections;
                socket->setParent(m_server);
                QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                                 [this, socket](const QString& text) {
                                     if (text != QLatin1String(R"({"type":"ping"})"))
                                         return;
                                     ++m_pings;
                                     if (m_answering)
                                         socket->sendTextMessage(QStringLiteral(R"({"type":"pong"})"));
                                 });
                QObject::connect(socket, &QWebSocket::disconnected, socket, [this, socket] {
                    m_ungreeted.removeOne(socket);
                    socket->deleteLater();
                });
                if (m_answering)
                    greet(socket);
                else
                    m_ungreeted.append(socket);
            }
        });
        m_server->listen(QHostAddress::LocalHost, 0);
        m_port = m_server->serverPort();
    }
    static void greet(QWebSocket* socket)
    {
        socket->sendTextMessage(QStringLiteral(R"({"type":"welcome"})"));
    }

    QThread m_thread;
    QObject m_anchor; // lives in m_thread; owns the server
    QWebSocketServer* m_server = nullptr;
    QList<QWebSocket*> m_ungreeted;
    bool m_answering = true;
    std::atomic<int> m_pings{0};
    std::atomic<int> m_connections{0};
    quint16 m_port = 0;
};

// What a link listener heard, in order.
class Changes
{
public:
    void put(IPfClientSdk::LinkChange change)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_changes.push_back(change);
    }
    std::vector<IPfClientSdk::LinkChange> all() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_changes;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<IPfClientSdk::LinkChange> m_changes;
};

quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

} // namespace

// The SDK link notices a service that keeps its socket open but stops answering: a
// fixture peer that falls silent, and a real kvservice process stopped with SIGSTOP.
class TestSdkHeartbeat : public QObject
{
    Q_OBJECT
private slots:
    void silentPeerIsNoticedAndAnsweringPeerIsNot()
    {
        using Change = IPfClientSdk::LinkChange;
        HeartbeatPeer peer;
        IPfClientSdk sdk;
        Changes changes;
        const int listener = sdk.addLinkListener([&changes](Change change) { changes.put(change); });
        auto unlisten = qScopeGuard([&] { sdk.removeLinkListener(listener); });
        sdk.start(peer.port(), "token");
        QTRY_VERIFY_WITH_TIMEOUT(sdk.isConnected(), kWaitMs);

        // Answered heartbeats keep a link without other traffic up for longer than the
        // silence limit.
        QTRY_VERIFY_WITH_TIMEOUT(peer.pings() > SdkLink::kMissedHeartbeats,
                                 (SdkLink::kMissedHeartbeats + 2) * SdkLink::kHeartbeatMs);
        QVERIFY(sdk.isConnected());
        QCOMPARE(changes.all(), std::vector<Change>{Change::Up});

        // Silent: counted down after the limit, not before.
        QElapsedTimer silence;
        peer.setAnswering(false);
        silence.start();
        QTRY_VERIFY_WITH_TIMEOUT(!sdk.isConnected(), kNoticeMs + 2000);
        QVERIFY2(silence.elapsed() >= SdkLink::kSilenceLimitMs - SdkLink::kHeartbeatMs,
                 qPrintable(QString::number(silence.elapsed())));
        QCOMPARE(changes.all(), (std::vector<Change>{Change::Up, Change::Down}));

        // A new connection that is not greeted in time is dropped and tried again.
        const int connections = peer.connections();
        QTRY_VERIFY_WITH_TIMEOUT(peer.connections() >= connections + 2, kRecoverMs + SdkLink::kLastBackoffMs);
        QVERIFY(!sdk.isConnected());

        // Answering again: the link comes back by itself.
        peer.setAnswering(true);
        QTRY_VERIFY_WITH_TIMEOUT(sdk.isConnected(), kRecoverMs);
        QCOMPARE(changes.all(), (std::vector<Change>{Change::Up, Change::Down, Change::Up}));

        sdk.stop();
        QCOMPARE(changes.all(), (std::vector<Change>{Change::Up, Change::Down, Change::Up, Change::Stopped}));
    }

    // The real service, stopped as a hung process is: its socket stays open, nothing
    // answers. The link is counted lost (the widgets hear linkLost), and when the process
    // is continued the link is restored and carries requests again.
    void stoppedServiceIsNoticedAndContinuedServiceRecovers()
    {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        const quint16 port = freePort();
        QVERIFY(port != 0);
        QProcess service;
        service.setProgram(QStringLiteral(KV_BIN_DIR "/kvservice"));
        service.setArguments({QStringLiteral("--port"), QString::number(port), QStringLiteral("--data-dir"),
                              data.path(), QStringLiteral("--activity"), QStringLiteral("off")});
        service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        service.start();
        QVERIFY(service.waitForStarted(kWaitMs));
        const auto pid = static_cast<pid_t>(service.processId());
        auto end = qScopeGuard([&] {
            ::kill(pid, SIGCONT);
            service.kill();
            service.waitForFinished(kWaitMs);
        });
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += service.readAllStandardOutput()).contains("listening on"), kWaitMs);

        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
        QCOMPARE(KvTest::postJson(QUrl(base + QStringLiteral("/api/superuser")),
                                  {{QStringLiteral("userName"), QStringLiteral("admin")},
                                   {QStringLiteral("password"), QStringLiteral("Admin@123")}},
                                  {})
                     .value(QStringLiteral("code"))
                     .toInt(-1),
                 0);
        const QString token = KvTest::postJson(QUrl(base + QStringLiteral("/api/login")),
                                               {{QStringLiteral("userName"), QStringLiteral("admin")},
                                                {QStringLiteral("password"), QStringLiteral("Admin@123")}},
                                               {})
                                  .value(QStringLiteral("token"))
                                  .toString();
        QVERIFY(!token.isEmpty());

        IPfClientSdk sdk;
        SdkLinkState link(&sdk);
        QSignalSpy lost(&link, &SdkLinkState::linkLost);
        QSignalSpy restored(&link, &SdkLinkState::linkRestored);
        sdk.start(port, token.toStdString());
        QTRY_VERIFY_WITH_TIMEOUT(link.isUp(), kWaitMs);

        QCOMPARE(::kill(pid, SIGSTOP), 0);
        QElapsedTimer stopped;
        stopped.start();
        QVERIFY(lost.wait(kNoticeMs + 2000));
        QVERIFY(link.isLost());
        QVERIFY(!sdk.isConnected());
        QVERIFY(stopped.elapsed() >= SdkLink::kSilenceLimitMs - SdkLink::kHeartbeatMs);
        QCOMPARE(restored.count(), 0);

        QCOMPARE(::kill(pid, SIGCONT), 0);
        QVERIFY(restored.wait(kRecoverMs));
        QVERIFY(link.isUp());
        QVERIFY(!link.isLost());
        QCOMPARE(lost.count(), 1);
        std::string out;
        QCOMPARE(sdk.requestInterface()->requestSync(3, "after", "", 3000, out), 0);
        QCOMPARE(out, std::string("after"));
        sdk.stop();
    }
};

KV_TEST_MAIN(TestSdkHeartbeat)
#include "tst_sdkheartbeat.moc"
