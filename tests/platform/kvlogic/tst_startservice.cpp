#include "AppdataPath.h"
#include "KvTestMain.h"
#include "ParamsMgr.h"
#include "ServiceFixture.h"
#include "StartSevice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>

#include <csignal>
#include <sys/types.h>

class TestStartService : public QObject
{
    Q_OBJECT

private:
    // Listening on port 0 lets the system choose a free port, which is released again when probe
    // goes out of scope. The number is not reserved after that. A result of 0 means that listening
    // failed.
    static int freePort()
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return 0;
        return probe.serverPort();
    }

private slots:
    void cleanup() { ParamsMgr::setG5rServerPort(0); }

    void aRunningServiceIsLeftAlone()
    {
        ServiceFixture service;
        QVERIFY(service.isRunning());
        QVERIFY(isLocalServiceRunning(service.port()));
        // Starts at -1 so that the 0 checked below proves StartSevice wrote to it.
        qint64 pid = -1;
        // The name does not even exist: nothing is started because the service answers.
        QVERIFY(StartSevice("no-such-service", &pid));
        QCOMPARE(pid, qint64(0));
    }

    void aStoppedServiceIsNoticed()
    {
        ServiceFixture service;
        // Read before the stop, since the probe afterwards needs the port the service had.
        const quint16 port = service.port();
        service.stop();
        QVERIFY(!isLocalServiceRunning(port, 500));
    }

    void aListenerThatDoesNotAnswerIsNotTheService()
    {
        QTcpServer silent; // accepts connections in the kernel, never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!isLocalServiceRunning(silent.serverPort(), 300));
        // Ten times the 300 passed to the probe: room for a slow machine, yet a probe that waits
        // on the silent peer without limit is caught.
        QVERIFY(timer.elapsed() < 3000);
    }

    void onlyPlainNamesInTheApplicationFolderRun_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("absolute path") << QByteArrayLiteral("/bin/true");
        QTest::newRow("parent folder") << QByteArrayLiteral("../bin/kvservice");
        QTest::newRow("sub folder") << QByteArrayLiteral("sub/kvservice");
        QTest::newRow("backslash") << QByteArrayLiteral("..\\kvservice");
        QTest::newRow("dot dot") << QByteArrayLiteral("..");
        // constData() of a null QByteArray still points to an empty string, so this row tests an
        // empty name; a null pointer has its own slot.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("missing") << QByteArrayLiteral("no-such-service");
    }

    void onlyPlainNamesInTheApplicationFolderRun()
    {
        QFETCH(QByteArray, name);
        const int port = freePort();
        QVERIFY(port > 0);
        // Nothing answers on this port, so StartSevice cannot succeed early as it does when a
        // service is already running.
        ParamsMgr::setG5rServerPort(port);
        qint64 pid = -1;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("service")));
        QVERIFY(!StartSevice(name.constData(), &pid));
        QCOMPARE(pid, qint64(0));
        // A false result is not enough: this also shows that no service came up on the port.
        QVERIFY(!isLocalServiceRunning(port, 300));
    }

    void aNullNameIsRefused()
    {
        ParamsMgr::setG5rServerPort(freePort());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("service name refused")));
        QVERIFY(!StartSevice(nullptr));
    }

    void theBundledServiceIsStartedOnTheClientsPort_data()
    {
        QTest::addColumn<bool>("isolated");
        QTest::newRow("client's own data folder") << false;
        QTest::newRow("isolated data folder") << true;
    }

    void theBundledServiceIsStartedOnTheClientsPort()
    {
        QFETCH(bool, isolated);
        QVERIFY2(
            QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/kvservice")).isExecutable(),
            "the build did not put the service executable into its bin folder");
        // With an isolated data folder the service keeps its state in a folder of its own
        // inside it.
        QTemporaryDir tmp;
        if (isolated)
            AppdataPath::setOverridePath(tmp.path());
        const auto clearOverride = qScopeGuard([] { AppdataPath::setOverridePath(QString()); });
        const int port = freePort();
        QVERIFY(port > 0);
        ParamsMgr::setG5rServerPort(port);
        qint64 pid = 0;
        QVERIFY(StartSevice("kvservice", &pid));
        QVERIFY(pid > 0);
        const auto stopIt = qScopeGuard([pid] { ::kill(static_cast<pid_t>(pid), SIGTERM); });
        QTRY_VERIFY_WITH_TIMEOUT(isLocalServiceRunning(port, 200), 10000);
        QCOMPARE(QFileInfo::exists(QDir(tmp.path()).filePath(QStringLiteral("service/state.json"))),
                 isolated);
        // Once it runs, a second call starts nothing.
        qint64 second = -1;
        QVERIFY(StartSevice("kvservice", &second));
        QCOMPARE(second, qint64(0));
    }

    void theReasonIsTheLastLineOfTheServicesErrorOutput_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("reason");
        QTest::newRow("nothing") << QByteArray() << QString();
        QTest::newRow("blank lines") << QByteArrayLiteral("\n \r\n\n") << QString();
        QTest::newRow("port in use") << QByteArrayLiteral(
                                            "kvservice: port 8080 on 127.0.0.1 is already in use\n")
                                     << QStringLiteral("kvservice: port 8080 on 127.0.0.1 is already in use");
        // Trailing blank lines and the carriage return are dropped, and of the two lines left the
        // last one is the reason.
        QTest::newRow("log lines before")
            << QByteArrayLiteral("starting\r\nkvservice: cannot read data\r\n\n")
            << QStringLiteral("kvservice: cannot read data");
        // The escape and bell bytes are removed, but the printable rest of the colour sequence
        // stays, which is why "[31m" is expected.
        QTest::newRow("control characters")
            << QByteArrayLiteral("\x1b[31mbad\x07 data\x1b[0m\n") << QStringLiteral("[31mbad data[0m");
        // Holds as long as kMaxServiceReasonLength is not above 5000, the length of the input.
        QTest::newRow("long line") << QByteArray(5000, 'x')
                                   << QString(kMaxServiceReasonLength, QLatin1Char('x'));
        // Two bytes that are not valid UTF-8 become two replacement characters, and the text
        // around them survives.
        QTest::newRow("invalid utf-8")
            << QByteArrayLiteral("port \xff\xfe in use") << QStringLiteral("port \uFFFD\uFFFD in use");
    }

    void theReasonIsTheLastLineOfTheServicesErrorOutput()
    {
        QFETCH(QByteArray, output);
        QFETCH(QString, reason);
        QCOMPARE(serviceReasonFrom(output), reason);
    }

    void aServiceThatCannotHaveThePortEndsAndSaysWhy()
    {
        QVERIFY2(
            QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/kvservice")).isExecutable(),
            "the build did not put the service executable into its bin folder");
        QTemporaryDir tmp;
        AppdataPath::setOverridePath(tmp.path());
        const auto clearOverride = qScopeGuard([] { AppdataPath::setOverridePath(QString()); });
        // A program of the same user holds the port and does not answer.
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
        ParamsMgr::setG5rServerPort(taken.serverPort());
        qint64 pid = 0;
        QVERIFY(StartSevice("kvservice", &pid));
        QVERIFY(pid > 0);
        const auto stopIt = qScopeGuard([pid] {
            if (isProcessRunning(pid))
                ::kill(static_cast<pid_t>(pid), SIGTERM);
        });
        QTRY_VERIFY_WITH_TIMEOUT(!isProcessRunning(pid), 10000);
        QCOMPARE(startedServiceReason(),
                 QStringLiteral("kvservice: port %1 on 127.0.0.1 is already in use").arg(taken.serverPort()));
    }

    // To the POSIX kill() call, 0 and -1 stand for groups of processes rather than one process, so
    // both ids have to be answered with false.
    void aProcessIsRunningUntilItEnds()
    {
        QVERIFY(isProcessRunning(QCoreApplication::applicationPid()));
        QVERIFY(!isProcessRunning(0));
        QVERIFY(!isProcessRunning(-1));
    }
};

KV_TEST_MAIN(TestStartService)
#include "tst_startservice.moc"
