// The client against a local service that dies and comes back: the service process is
// killed (SIGKILL, so its sockets drop without a goodbye) and started again on the same
// port with the same data, twenty times, while the home page runs with a web page open.
// After every restart the SDK link is back (a status change made in the service reaches
// the page), the page gets answers from the service, and the client neither keeps
// threads nor memory of the links that went.
#include "ClientDriver.h"
#include "IPfClientSdk.h"
#include "JsonReply.h"
#include "KvLogic.h"
#include "KvTestMain.h"
#include "LibWebCommMgr.h"
#include "PageScript.h"
#include "ParamsMgr.h"
#include "homepage/HomePageUI.h"
#include "homepage/KvWebPage.h"
#include "webbridge/MyWebEngineView.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <csignal>
#include <sys/types.h>

namespace {

using ClientDriver::kAdmin;
using ClientDriver::kAdminPassword;
constexpr int kRestarts = 20;

quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// The service as a process of its own, on a fixed port and data folder.
class ServiceProcess
{
public:
    ServiceProcess(quint16 port, const QString& dataDir) : m_port(port)
    {
        m_process.setProgram(QStringLiteral(KV_BIN_DIR "/kvservice"));
        m_process.setArguments({QStringLiteral("--port"), QString::number(port), QStringLiteral("--data-dir"),
                                dataDir, QStringLiteral("--activity"), QStringLiteral("off"),
                                // The test changes channel states through a control route.
                                QStringLiteral("--control"), QStringLiteral("on")});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~ServiceProcess() { kill(); }

    // True once the service says it listens (at most 10 s).
    bool start()
    {
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        QElapsedTimer clock;
        clock.start();
        QByteArray said;
        while (clock.elapsed() < 10000 && m_process.state() == QProcess::Running) {
            if (m_process.waitForReadyRead(200))
                said += m_process.readAllStandardOutput();
            if (said.contains("listening on"))
                return true;
        }
        qWarning("kvservice did not come up: %s", said.constData());
        return false;
    }

    // Kills the process outright: no handler runs, no socket is closed by the service.
    bool kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return true;
        ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
        return m_process.waitForFinished(5000) && m_process.exitStatus() == QProcess::CrashExit;
    }

    QJsonObject post(const QString& path, const QJsonObject& body, const QString& token = {})
    {
        return KvTest::postJson(url(path), body, token);
    }

    QJsonObject get(const QString& path, const QString& token) { return KvTest::getJson(url(path), token); }

private:
    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
    }

    quint16 m_port;
    QProcess m_process;
};

// What the page got for a request of its own to the service: "ok:<user name>" or
// "error:<code> <message>"; empty when no answer came within the time.
QString pageAsksTheService(QWebEnginePage* page)
{
    KvTest::evaluate(
        page, QStringLiteral("window.kvTestAnswer = '';"
                             "kv.api('GET', '/api/user/info').then("
                             "  function (a) { window.kvTestAnswer = 'ok:' + a.userName; },"
                             "  function (e) { window.kvTestAnswer = 'error:' + e.code + ' ' + e.message; });"
                             "true"));
    QString answer;
    (void)KvTest::waitUntil(
        [&] {
            answer = KvTest::evaluate(page, QStringLiteral("window.kvTestAnswer")).toString();
            return !answer.isEmpty();
        },
        5000);
    return answer;
}

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// A "Name:   1234 kB" field of a /proc file, in kB; -1 when missing.
qint64 procField(const QString& file, const QByteArray& name)
{
    QFile proc(file);
    if (!proc.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : proc.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

int openFiles()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot).size());
}

struct Usage
{
    int threads = 0;
    int files = 0;
    qint64 rssKb = 0;
    qint64 pssKb = 0;
};

Usage usageNow()
{
    return {threadCount(), openFiles(), procField(QStringLiteral("/proc/self/status"), "VmRSS"),
            procField(QStringLiteral("/proc/self/smaps_rollup"), "Pss")};
}

// The "N of M online" text of the first device's row in the device page.
QString onlineScript(const QString& deviceGuid)
{
    return QStringLiteral(
               "(function () { var cell = document.querySelector('tr.device[data-guid=\"%1\"] .online');"
               " return cell ? cell.textContent : ''; })()")
        .arg(deviceGuid);
}

int leadingNumber(const QString& text)
{
    return QRegularExpression(QStringLiteral("\\d+")).match(text).captured().toInt();
}

} // namespace

class TestServiceRestarts : public QObject
{
    Q_OBJECT
private slots:
    void theClientOutlivesKilledServices();
};

void TestServiceRestarts::theClientOutlivesKilledServices()
{
    QTemporaryDir data;
    QVERIFY(data.isValid());
    const quint16 port = freePort();
    QVERIFY(port > 0);
    ServiceProcess service(port, data.path());
    QVERIFY(service.start());
    ParamsMgr::setG5rServerPort(port);

    QCOMPARE(service
                 .post(QStringLiteral("/api/superuser"),
                       {{QStringLiteral("userName"), kAdmin}, {QStringLiteral("password"), kAdminPassword}})
                 .value(QStringLiteral("code"))
                 .toInt(-1),
             0);
    QString message;
    QCOMPARE(kvLibWebCommMgr()->userLogin(kAdmin, kAdminPassword, message),
             int(LibWebCommMgr::LOGIN_SUCCESS));
    const QString token = kvLibWebCommMgr()->getUserToken();
    IPfClientSdk* sdk = KvLogic::clientSdk();
    QTRY_VERIFY_WITH_TIMEOUT(sdk->isConnected(), 10000);

    HomePageUI home(nullptr);
    home.resize(1280, 800);
    home.show();
    home.entryButton(QStringLiteral("deviceManageBtn"))->click();
    auto* page = qobject_cast<KvWebPage*>(home.findPage(KV::PAGE_DEVICE_MANAGE));
    QVERIFY(page);
    QWebEnginePage* web = page->webWidgets().webView()->page();
    if (page->webWidgets().isLoading()) {
        QSignalSpy loaded(page->webWidgets().webView(), &QWebEngineView::loadFinished);
        QVERIFY(loaded.wait(20000));
    }

    const QJsonObject device = service.get(QStringLiteral("/api/devices"), token)
                                   .value(QStringLiteral("groups"))[0][QStringLiteral("devices")][0]
                                   .toObject();
    const QString guid = device.value(QStringLiteral("guid")).toString();
    const int channelNo = device.value(QStringLiteral("channels"))[0][QStringLiteral("channelNo")].toInt();
    QVERIFY(!guid.isEmpty());
    const QString online = onlineScript(guid);
    QString shown;
    QTRY_VERIFY_WITH_TIMEOUT(!(shown = KvTest::evaluate(web, online).toString()).isEmpty(), 10000);
    int status = device.value(QStringLiteral("channels"))[0][QStringLiteral("status")].toInt();

    Usage atSecond;
    QElapsedTimer clock;
    QList<qint64> restartMs;
    for (int restart = 1; restart <= kRestarts; ++restart) {
        clock.start();
        QVERIFY(service.kill());
        // The link notices the loss (the kernel closed the service's sockets).
        QTRY_VERIFY_WITH_TIMEOUT(!sdk->isConnected(), 5000);
        // Now and then the service stays away for a while, so that the link is refused a
        // few times and backs off before the service is back.
        if (restart % 4 == 0)
            QTest::qWait(700);
        // Or it dies again while the link is coming up (about when the first attempt to
        // reconnect is made).
        if (restart % 4 == 2) {
            QVERIFY(service.start());
            QTest::qWait(150 + 25 * (restart % 3));
            QVERIFY(service.kill());
        }
        QVERIFY2(service.start(), qPrintable(QStringLiteral("restart %1").arg(restart)));
        QTRY_VERIFY2_WITH_TIMEOUT(sdk->isConnected(), qPrintable(QStringLiteral("restart %1").arg(restart)),
                                  10000);

        // The link carries what the service does to the page: a channel changes its state.
        status = status == 1 ? 0 : 1;
        const QJsonObject changed =
            service.post(QStringLiteral("/control/devstatus"), {{QStringLiteral("deviceGuid"), guid},
                                                                {QStringLiteral("channelNo"), channelNo},
                                                                {QStringLiteral("status"), status}});
        QCOMPARE(changed.value(QStringLiteral("code")).toInt(-1), 0);
        const int before = leadingNumber(shown);
        QTRY_VERIFY2_WITH_TIMEOUT(
            leadingNumber(shown = KvTest::evaluate(web, online).toString()) ==
                before + (status == 1 ? 1 : -1),
            qPrintable(QStringLiteral("restart %1: the page shows %2").arg(restart).arg(shown)), 5000);
        // And the page's own requests reach the new service with the session it had.
        QCOMPARE(pageAsksTheService(web), QStringLiteral("ok:") + kAdmin);
        restartMs << clock.elapsed();

        if (restart == 2)
            atSecond = usageNow();
    }
    const Usage atLast = usageNow();
    qInfo("threads after restart 2: %d, after restart %d: %d", atSecond.threads, kRestarts, atLast.threads);
    qInfo("open files after restart 2: %d, after restart %d: %d", atSecond.files, kRestarts, atLast.files);
    qInfo("VmRSS after restart 2: %lld kB, after restart %d: %lld kB", atSecond.rssKb, kRestarts,
          atLast.rssKb);
    qInfo("Pss after restart 2: %lld kB, after restart %d: %lld kB", atSecond.pssKb, kRestarts, atLast.pssKb);
    QStringList times;
    for (qint64 ms : restartMs)
        times << QString::number(ms);
    qInfo("ms per restart (kill to a page answered): %s", qPrintable(times.join(QLatin1Char(' '))));

    // Each link that went took its socket, timers and threads with it.
    QVERIFY2(atLast.threads <= atSecond.threads + 1,
             qPrintable(QStringLiteral("%1 -> %2 threads").arg(atSecond.threads).arg(atLast.threads)));
    QVERIFY2(atLast.files <= atSecond.files + 1,
             qPrintable(QStringLiteral("%1 -> %2 open files").arg(atSecond.files).arg(atLast.files)));
    // Eighteen restarts may not leave 15 MB behind: buffers or views kept per link would
    // pass it, the heap's own wobble (tens of kB) stays far below.
    if (!KvTest::kSanitizerBuild)
        QVERIFY2(atLast.rssKb - atSecond.rssKb < 15 * 1024,
                 qPrintable(QStringLiteral("VmRSS %1 -> %2 kB").arg(atSecond.rssKb).arg(atLast.rssKb)));
    QVERIFY(kvLibWebCommMgr()->isLoggedIn());
    kvLibWebCommMgr()->logout();
}

KV_TEST_MAIN(TestServiceRestarts)
#include "tst_servicerestarts.moc"
