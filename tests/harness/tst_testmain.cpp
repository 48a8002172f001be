#include "KvAssert.h"
#include "KvTestMain.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {
Q_LOGGING_CATEGORY(lcWorker, "kv.test.worker")
Q_LOGGING_CATEGORY(lcProbe, "kv.test.probe")
Q_LOGGING_CATEGORY(lcOutside, "outside.probe")

// Set in the environment of a run of this executable that is to run the probe below
// instead of the tests.
constexpr char kProbeVariable[] = "KV_TESTMAIN_PROBE";
} // namespace

// What the test main makes of the messages a test writes; run in a process of its own by
// TestTestMain::warningsOfTheProject, one function per run, since some of them fail.
class WarningProbe : public QObject
{
    Q_OBJECT

private slots:
    void undeclaredProjectWarning() { qCWarning(lcProbe) << "an undeclared warning"; }

    void declaredProjectWarning()
    {
        QTest::ignoreMessage(QtWarningMsg, "a declared warning");
        qCWarning(lcProbe) << "a declared warning";
    }

    void projectWarningFromAnotherThread()
    {
        std::thread([] { qCWarning(lcProbe) << "a warning from another thread"; }).join();
        QCoreApplication::processEvents();
    }

    void projectInfo() { qCInfo(lcProbe) << "an info line"; }

    void warningOfAnotherCategory()
    {
        qCWarning(lcOutside) << "a warning of another category";
        qWarning("a warning of the default category");
    }

    void brokenInvariant()
    {
        const QObject* missing = nullptr;
        KV_ASSERT(missing, return);
        QFAIL("the action of the assertion did not run");
    }

    void keptInvariant()
    {
        const QObject* present = this;
        KV_ASSERT(present, QFAIL("the assertion fired although the condition holds"));
    }
};

// The test main: other threads write to the log all the time in the real tests (the SDK
// link, the in-process service), while the GUI thread runs one test function and data
// row after another.
class TestTestMain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_stop = false;
        m_writer = std::thread([this] {
            while (!m_stop.load()) {
                qCDebug(lcWorker) << "worker line";
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
    }

    void cleanupTestCase()
    {
        m_stop = true;
        m_writer.join();
    }

    // Moving through many rows and functions while another thread writes does not crash.
    void rowsWhileAnotherThreadWrites_data()
    {
        QTest::addColumn<int>("row");
        for (int row = 0; row < 10000; ++row)
            QTest::addRow("row %d", row) << row;
    }

    void rowsWhileAnotherThreadWrites()
    {
        QFETCH(int, row);
        QVERIFY(row >= 0);
    }

    // A message from another thread still reaches the test log, where an expected
    // warning is matched once the GUI thread handles its events.
    void otherThreadsMessagesReachTheLog()
    {
        QTest::ignoreMessage(QtWarningMsg, "warning from another thread");
        std::thread([] { qWarning("warning from another thread"); }).join();
        QCoreApplication::processEvents();
    }

    // A warning of a "kv." category fails the test function that wrote it, unless the test
    // declared it; other categories and lower levels do not; a broken soft assertion names
    // its condition and runs its action.
    void warningsOfTheProject_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("logged"); // a pattern
        QTest::newRow("undeclared") << QStringLiteral("undeclaredProjectWarning") << true
                                    << QStringLiteral("an undeclared warning");
        QTest::newRow("declared") << QStringLiteral("declaredProjectWarning") << false << QString();
        QTest::newRow("other thread") << QStringLiteral("projectWarningFromAnotherThread") << true
                                      << QStringLiteral("a warning from another thread");
        QTest::newRow("info") << QStringLiteral("projectInfo") << false << QStringLiteral("an info line");
        QTest::newRow("other category") << QStringLiteral("warningOfAnotherCategory") << false
                                        << QStringLiteral("a warning of another category");
        QTest::newRow("broken invariant")
            << QStringLiteral("brokenInvariant") << true
            << QStringLiteral("assertion failed: missing \\(\\S*tst_testmain\\.cpp:\\d+\\)");
        QTest::newRow("kept invariant") << QStringLiteral("keptInvariant") << false << QString();
    }

    void warningsOfTheProject()
    {
        QFETCH(QString, function);
        QFETCH(bool, fails);
        QFETCH(QString, logged);
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kProbeVariable), QStringLiteral("1"));
        probe.setProcessEnvironment(environment);
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QCoreApplication::applicationFilePath(), {function});
        QVERIFY2(probe.waitForFinished(30000 * KvTest::kSlowdown), "the probe did not end in time");
        const QString output = QString::fromUtf8(probe.readAll());
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QVERIFY2((probe.exitCode() != 0) == fails, qPrintable(output));
        const QString verdict =
            (fails ? QStringLiteral("FAIL!  : WarningProbe::") : QStringLiteral("PASS   : WarningProbe::")) +
            function;
        QVERIFY2(output.contains(verdict), qPrintable(output));
        QVERIFY2(output.contains(QRegularExpression(logged)), qPrintable(output));
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_writer;
};

int main(int argc, char** argv)
{
    KvTest::prepareEnvironment();
    QApplication app(argc, argv);
    KvTest::prepareApplication(app);
    if (qEnvironmentVariableIsSet(kProbeVariable)) {
        WarningProbe probe;
        return KvTest::runTests(&probe, argc, argv);
    }
    TestTestMain tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return KvTest::runTests(&tc, argc, argv);
}

#include "tst_testmain.moc"
