#include "KvTestMain.h"

#include <QLoggingCategory>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {
Q_LOGGING_CATEGORY(lcWorker, "kv.test.worker")
} // namespace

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

private:
    std::atomic<bool> m_stop{false};
    std::thread m_writer;
};

KV_TEST_MAIN(TestTestMain)

#include "tst_testmain.moc"
