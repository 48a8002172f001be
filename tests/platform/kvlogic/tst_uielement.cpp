#include "IClientUiElement.h"
#include "JwEventHelper.h"
#include "KvTestMain.h"

#include <QSignalSpy>
#include <QThread>

#include <atomic>

namespace {

// Filled by the callbacks and compared afterwards. The start values differ from what the tests
// expect, so a callback that did not run shows up.
struct Received
{
    int calls = 0;
    int type = -1;
    void* user = nullptr;
    QThread* thread = nullptr;
};

// A page-like element that records what reached it.
class ProbeElement : public IClientUiElement
{
public:
    int modes = 0;
    void setMode(KV::ModeType mode) override
    {
        ++modes;
        // The base call has to stay: the tests read the mode back through currentMode(), which
        // this class does not override.
        IClientUiElement::setMode(mode);
    }
};

} // namespace

class tst_UiElement : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        // The callbacks capture locals of a slot by reference. One left registered would write
        // into a dead stack frame at the next notify().
        IClientUiElement::setNotifyCallBack({}, nullptr);
        QCOMPARE(JwEventHelper::liveRecordCount(), 0);
    }

    void notifyReachesRegisteredCallback()
    {
        Received got;
        int userValue = 0;
        IClientUiElement::setNotifyCallBack(
            [&got](const KV::_NOTIFY_PARAM* p, void* user) {
                ++got.calls;
                got.type = p->type;
                got.user = user;
                return 7;
            },
            &userValue);
        int32_t stage = 3;
        KV::_NOTIFY_PARAM record{KV::NOTIFY_LOADING_STAGE, &stage};
        QCOMPARE(IClientUiElement::notify(&record), 7);
        QCOMPARE(got.calls, 1);
        QCOMPARE(got.type, int(KV::NOTIFY_LOADING_STAGE));
        QCOMPARE(got.user, static_cast<void*>(&userValue));

        KvTest::expectBrokenInvariant(QStringLiteral("record"));
        QCOMPARE(IClientUiElement::notify(nullptr), -1);
        QCOMPARE(got.calls, 1);
        IClientUiElement::setNotifyCallBack({}, nullptr);
        QCOMPARE(IClientUiElement::notify(&record), -1);
        QCOMPARE(got.calls, 1);
    }

    // A record raised on another thread is still handled on the GUI thread, and the sender
    // gets the callback's result only after it ran (its record stays valid meanwhile).
    void notifyFromOtherThreadRunsOnGuiThread()
    {
        Received got;
        IClientUiElement::setNotifyCallBack(
            [&got](const KV::_NOTIFY_PARAM* p, void*) {
                ++got.calls;
                got.type = p->type;
                got.thread = QThread::currentThread();
                return 0;
            },
            nullptr);
        // -5 is neither the callback's 0 nor the refusal's -1, so it would show that notify() gave
        // no result.
        std::atomic<int> result{-5};
        std::unique_ptr<QThread> sender(QThread::create([&result] {
            KV::_NOTIFY_PARAM record{KV::NOTIFY_PAGE_REFRESH, nullptr};
            result = IClientUiElement::notify(&record);
        }));
        sender->start();
        // The polling keeps this thread's event loop running, which the callback needs. A blocking
        // sender->wait() here would hold up the very thread that notify() is waiting for.
        QTRY_VERIFY_WITH_TIMEOUT(sender->isFinished(), 5000);
        QCOMPARE(result.load(), 0);
        QCOMPARE(got.calls, 1);
        QCOMPARE(got.type, int(KV::NOTIFY_PAGE_REFRESH));
        QCOMPARE(got.thread, QThread::currentThread());
    }

    void elementRecordsWhatItWasSetTo()
    {
        ProbeElement element;
        QVERIFY(!element.isInitialised());
        element.init(1, 2, nullptr);
        QVERIFY(element.isInitialised());
        QCOMPARE(element.currentTabType(), 1);
        QCOMPARE(element.currentStateType(), 2);
        element.setTab(4);
        QCOMPARE(element.currentTabType(), 4);
        element.unInit(nullptr);
        QVERIFY(!element.isInitialised());
        // unInit() clears the initialised flag but keeps the last tab, 4.
        QCOMPARE(element.currentTabType(), 4);
    }

    void modeRecordSwitchesMode_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("expectedMode");
        QTest::addColumn<int>("expectedCalls");
        QTest::newRow("full-screen page") << int(KV::NOTIFY_MODE_CHANGE) << 3 << 3 << 1;
        // 5 is stored as it comes; the element does not limit the value.
        QTest::newRow("unknown mode stored") << int(KV::NOTIFY_MODE_CHANGE) << 5 << 5 << 1;
        // The payload is 3 again, but the kind is not a mode change, so the mode stays at its
        // initial 0 and setMode() is not called.
        QTest::newRow("other kind ignored") << int(KV::NOTIFY_PAGE_REFRESH) << 3 << 0 << 0;
    }
    void modeRecordSwitchesMode()
    {
        QFETCH(int, type);
        QFETCH(int, mode);
        ProbeElement element;
        int32_t payload = mode;
        KV::_NOTIFY_PARAM record{type, &payload};
        element.setNotify(&record);
        QTEST(int(element.currentMode()), "expectedMode");
        QTEST(element.modes, "expectedCalls");
        element.setNotify(nullptr); // harmless
        // A mode record without a payload must be ignored, so the count of setMode() calls stays
        // as it was.
        KV::_NOTIFY_PARAM empty{KV::NOTIFY_MODE_CHANGE, nullptr};
        element.setNotify(&empty);
        QTEST(element.modes, "expectedCalls");
        element.restore();
        QCOMPARE(element.currentMode(), KV::MODE_NORMAL);
    }

    void defaultEventHandlingHandsRecordBack()
    {
        ProbeElement element;
        JW_EVENT_INFO* record = JwEventHelper::allocateEventInfo();
        QCOMPARE(JwEventHelper::liveRecordCount(), 1);
        // The default handler takes over the record and releases it, so the pointer must not be
        // used after this call.
        element.setEvent(record, 1, 0);
        QCOMPARE(JwEventHelper::liveRecordCount(), 0);
    }

    void recordHandedBackOnlyOnce()
    {
        JW_EVENT_INFO* record = JwEventHelper::allocateEventInfo();
        JW_EVENT_INFO foreign;
        const char handedBack[] = "event record handed back twice or not made by the SDK; ignored";
        QTest::ignoreMessage(QtWarningMsg, handedBack);
        QVERIFY(!JwEventHelper::releaseEventInfo(&foreign));
        KvTest::expectBrokenInvariant(QStringLiteral("eventInfo"));
        QVERIFY(!JwEventHelper::releaseEventInfo(nullptr));
        QCOMPARE(JwEventHelper::liveRecordCount(), 1);
        QVERIFY(JwEventHelper::releaseEventInfo(record));
        QTest::ignoreMessage(QtWarningMsg, handedBack);
        QVERIFY(!JwEventHelper::releaseEventInfo(record));
        QCOMPARE(JwEventHelper::liveRecordCount(), 0);
    }

    // Records sent from an SDK thread reach a GUI-thread receiver queued, there; a null
    // record is reported and never reaches it.
    void eventInfoQueuedToGuiThread()
    {
        JwEventHelper helper;
        QList<QThread*> receivedOn;
        QList<JW_EVENT_INFO*> received;
        QList<int> channels;
        connect(&helper, &JwEventHelper::eventInfoReceived, this,
                [&](JW_EVENT_INFO* info, int, int channelIndex) {
                    receivedOn << QThread::currentThread();
                    received << info;
                    channels << channelIndex;
                    JwEventHelper::releaseEventInfo(info);
                });
        KvTest::expectBrokenInvariant(QStringLiteral("eventInfo"));
        JW_EVENT_INFO* sent = nullptr;
        JW_EVENT_INFO* after = nullptr;
        std::unique_ptr<QThread> sdkThread(QThread::create([&helper, &sent, &after] {
            sent = JwEventHelper::allocateEventInfo();
            sent->eventType = 12;
            helper.sendEventInfoToMainThread(sent, 1, 3);
            helper.sendEventInfoToMainThread(nullptr, 1, 3); // reported and dropped
            // The record after the null one: once it is in, the null one would have been.
            after = JwEventHelper::allocateEventInfo();
            helper.sendEventInfoToMainThread(after, 1, 4);
        }));
        sdkThread->start();
        QVERIFY(sdkThread->wait(5000));
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, 5000);
        QCOMPARE(received, (QList<JW_EVENT_INFO*>{sent, after}));
        QCOMPARE(receivedOn, (QList<QThread*>{QThread::currentThread(), QThread::currentThread()}));
        QCOMPARE(channels, (QList<int>{3, 4}));
        QCOMPARE(JwEventHelper::liveRecordCount(), 0);
    }
};

KV_TEST_MAIN(tst_UiElement)
#include "tst_uielement.moc"
